// Turns the bytes a terminal sends for typed keys into BIOS keys: ordinary
// characters (UTF-8 mapped to code page 437), control keys, the escape
// sequences of function, cursor and editing keys, and Alt-letters sent with
// an ESC prefix. Pure: no terminal is needed to use or test it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/keys.h"

namespace platform::terminal {

// One escape sequence and the key it stands for.
struct KeySequence {
  std::string bytes;
  Key key;
};

// The sequences that common terminals (xterm and its descendants, VT220,
// rxvt, the Linux console, screen and tmux) send for the keys the programs
// use, in normal and in application cursor mode.
std::vector<KeySequence> standard_sequences();

enum class DecodeKind {
  key,         // `key` arrived, made of `length` bytes
  ignored,     // `length` bytes that stand for no key (an unknown sequence)
  incomplete,  // the bytes so far begin a longer sequence: wait for more
};

struct Decoded {
  DecodeKind kind = DecodeKind::ignored;
  Key key;
  std::size_t length = 0;
};

// Decodes the key at the start of `input` (not empty). `table` is searched
// first, longest match winning. With `more_may_follow` false (the rest of a
// sequence is overdue), a prefix is resolved as it stands: a lone ESC is the
// Esc key. Never reports incomplete when more_may_follow is false.
Decoded decode_key(std::string_view input, std::span<const KeySequence> table,
                   bool more_may_follow);

// Collects bytes as they arrive and hands out keys. An incomplete sequence
// waits up to `escape_timeout_ms` for its remaining bytes; after that it is
// taken as it stands (so Esc alone still arrives as Esc).
class KeyReader {
 public:
  KeyReader(std::vector<KeySequence> table, int escape_timeout_ms);

  // Bytes (possibly none) read at time now_ms; returns the keys completed.
  std::vector<Key> feed(std::string_view bytes, int64_t now_ms);

  // When an incomplete sequence waits: the time at which it is resolved.
  std::optional<int64_t> deadline_ms() const;

 private:
  std::vector<KeySequence> table_;
  int escape_timeout_ms_;
  std::string pending_;
  int64_t last_byte_ms_ = 0;
};

}  // namespace platform::terminal
