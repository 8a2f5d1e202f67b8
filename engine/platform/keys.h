// Keys as the BIOS keyboard service delivers them: a character and a scan
// code; an extended key has the character 0. The codes are in pc_keys.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/util/pc_keys.h"

namespace platform {

struct Key {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool extended() const { return ch == 0; }
  bool operator==(const Key&) const = default;
};

inline constexpr Key k_enter{chars::enter, scan::enter};
inline constexpr Key k_escape{chars::escape, scan::escape};
inline constexpr Key k_backspace{chars::backspace, scan::backspace};
inline constexpr Key k_tab{chars::tab, scan::tab};
inline constexpr Key k_space{chars::space, scan::space};

inline constexpr Key extended_key(uint8_t scan_code) {
  return Key{0, scan_code};
}

// The key for a typed character (code page 437 byte): Enter, Esc, Backspace,
// Tab and Space get their scan codes, letters and digits theirs, everything
// else scan code 0.
Key character_key(uint8_t ch);

// Key names of the scripts, any case: Enter Esc Backspace Tab Space F1..F10
// Up Down Left Right PgUp PgDn Home End Ins Del Ctrl-Left Ctrl-Right
// Ctrl-Home Alt-D.
std::optional<Key> key_from_name(std::string_view name);

// A readable name for a key, for messages and logs.
std::string key_name(Key key);

}  // namespace platform
