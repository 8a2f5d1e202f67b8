#include "engine/backends/terminal/key_decoder.h"

#include "engine/platform/cp437.h"

namespace platform::terminal {
namespace {

constexpr char k_esc = '\x1b';

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

uint8_t letter_scan(char c) {
  const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return character_key(static_cast<uint8_t>(upper)).scan;
}

Decoded key_of(Key key, std::size_t length) {
  return {DecodeKind::key, key, length};
}

Decoded ignored(std::size_t length) {
  return {DecodeKind::ignored, Key{}, length};
}

Decoded incomplete() {
  return {DecodeKind::incomplete, Key{}, 0};
}

// The longest table entry that `input` starts with; or incomplete when the
// input is only the beginning of an entry and more may follow.
std::optional<Decoded> match_table(std::string_view input, std::span<const KeySequence> table,
                                   bool more_may_follow) {
  const KeySequence* best = nullptr;
  bool extendable = false;
  for (const KeySequence& entry : table) {
    if (input.starts_with(entry.bytes)) {
      if (!best || entry.bytes.size() > best->bytes.size()) best = &entry;
    } else if (std::string_view(entry.bytes).starts_with(input)) {
      extendable = true;
    }
  }
  if (best) return key_of(best->key, best->bytes.size());
  if (extendable && more_may_follow) return incomplete();
  return std::nullopt;
}

// The length of a control sequence "ESC [ ..." or "ESC O ..." (parameter
// bytes, intermediate bytes, one final byte), 0 when the input ends first
// and -1 when a byte breaks the pattern.
int control_sequence_length(std::string_view input) {
  std::size_t i = 2;
  while (i < input.size() && input[i] >= 0x30 && input[i] <= 0x3f) ++i;
  while (i < input.size() && input[i] >= 0x20 && input[i] <= 0x2f) ++i;
  if (i == input.size()) return 0;
  if (input[i] >= 0x40 && input[i] <= 0x7e) return static_cast<int>(i + 1);
  return -1;
}

Decoded decode_escape(std::string_view input, std::span<const KeySequence> table,
                      bool more_may_follow) {
  if (auto matched = match_table(input, table, more_may_follow)) return *matched;
  if (input.size() == 1) return more_may_follow ? incomplete() : key_of(k_escape, 1);
  if (input[1] == '[' || input[1] == 'O') {
    const int length = control_sequence_length(input);
    if (length > 0) return ignored(static_cast<std::size_t>(length));  // a key we do not use
    if (length == 0 && more_may_follow) return incomplete();
  }
  // Terminals send Alt-letter as ESC and the letter; the BIOS gives it as
  // an extended key with the letter's scan code (Alt-D: 32).
  if (is_letter(input[1])) return key_of(extended_key(letter_scan(input[1])), 2);
  return key_of(k_escape, 1);
}

// A UTF-8 encoded character, mapped to code page 437 when it has a place
// there. Bytes that are no character are dropped, a maximal ill-formed
// subpart at a time.
Decoded decode_utf8(std::string_view input, bool more_may_follow) {
  const Utf8Char c = next_utf8(input);
  if (c.cut_short) return more_may_follow ? incomplete() : ignored(c.length);
  uint8_t ch = 0;
  if (!c.valid || !unicode_to_cp437(c.code_point, ch) || ch < 32) return ignored(c.length);
  return key_of(character_key(ch), c.length);
}

Decoded decode_control(uint8_t byte) {
  switch (byte) {
    case 8:
    case 127:  // terminals send either for Backspace
      return key_of(k_backspace, 1);
    case 9:
      return key_of(k_tab, 1);
    case 13:
      return key_of(k_enter, 1);
    case 10:  // Ctrl-Enter on the PC
      return key_of(Key{chars::ctrl_enter, scan::enter}, 1);
    case 0:
      return ignored(1);
    default:
      break;
  }
  // Ctrl-A to Ctrl-Z keep the scan code of their letter, as on the PC.
  if (byte <= 26) return key_of(Key{byte, letter_scan(static_cast<char>('A' + byte - 1))}, 1);
  return key_of(Key{byte, 0}, 1);
}

void add(std::vector<KeySequence>& table, Key key, std::initializer_list<const char*> sequences) {
  for (const char* bytes : sequences) table.push_back({bytes, key});
}

}  // namespace

std::vector<KeySequence> standard_sequences() {
  std::vector<KeySequence> table;
  add(table, extended_key(scan::f1), {"\x1bOP", "\x1b[11~", "\x1b[[A"});
  add(table, extended_key(scan::f2), {"\x1bOQ", "\x1b[12~", "\x1b[[B"});
  add(table, extended_key(scan::f3), {"\x1bOR", "\x1b[13~", "\x1b[[C"});
  add(table, extended_key(scan::f4), {"\x1bOS", "\x1b[14~", "\x1b[[D"});
  add(table, extended_key(scan::f5), {"\x1b[15~", "\x1b[[E"});
  add(table, extended_key(scan::f6), {"\x1b[17~"});
  add(table, extended_key(scan::f7), {"\x1b[18~"});
  add(table, extended_key(scan::f8), {"\x1b[19~"});
  add(table, extended_key(scan::f9), {"\x1b[20~"});
  add(table, extended_key(scan::f10), {"\x1b[21~"});
  add(table, extended_key(scan::up), {"\x1b[A", "\x1bOA"});
  add(table, extended_key(scan::down), {"\x1b[B", "\x1bOB"});
  add(table, extended_key(scan::right), {"\x1b[C", "\x1bOC"});
  add(table, extended_key(scan::left), {"\x1b[D", "\x1bOD"});
  add(table, extended_key(scan::home), {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"});
  add(table, extended_key(scan::end), {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"});
  add(table, extended_key(scan::ins), {"\x1b[2~"});
  add(table, extended_key(scan::del), {"\x1b[3~"});
  add(table, extended_key(scan::page_up), {"\x1b[5~"});
  add(table, extended_key(scan::page_down), {"\x1b[6~"});
  add(table, extended_key(scan::ctrl_left), {"\x1b[1;5D", "\x1b[5D", "\x1bOd", "\x1bO5D"});
  add(table, extended_key(scan::ctrl_right), {"\x1b[1;5C", "\x1b[5C", "\x1bOc", "\x1bO5C"});
  add(table, extended_key(scan::ctrl_home), {"\x1b[1;5H", "\x1b[7^", "\x1b[1;5~", "\x1bO5H"});
  return table;
}

Decoded decode_key(std::string_view input, std::span<const KeySequence> table,
                   bool more_may_follow) {
  const auto first = static_cast<uint8_t>(input[0]);
  if (first == static_cast<uint8_t>(k_esc)) return decode_escape(input, table, more_may_follow);
  if (first < 32 || first == 127) return decode_control(first);
  if (first < 128) return key_of(character_key(first), 1);
  return decode_utf8(input, more_may_follow);
}

KeyReader::KeyReader(std::vector<KeySequence> table, int escape_timeout_ms)
    : table_(std::move(table)), escape_timeout_ms_(escape_timeout_ms) {}

std::vector<Key> KeyReader::feed(std::string_view bytes, int64_t now_ms) {
  if (!bytes.empty()) {
    pending_ += bytes;
    last_byte_ms_ = now_ms;
  }
  const bool more_may_follow = now_ms - last_byte_ms_ < escape_timeout_ms_;
  std::vector<Key> keys;
  std::size_t used = 0;
  while (used < pending_.size()) {
    const Decoded decoded =
        decode_key(std::string_view(pending_).substr(used), table_, more_may_follow);
    if (decoded.kind == DecodeKind::incomplete) break;
    if (decoded.kind == DecodeKind::key) keys.push_back(decoded.key);
    used += decoded.length;
  }
  pending_.erase(0, used);
  return keys;
}

std::optional<int64_t> KeyReader::deadline_ms() const {
  if (pending_.empty()) return std::nullopt;
  return last_byte_ms_ + escape_timeout_ms_;
}

}  // namespace platform::terminal
