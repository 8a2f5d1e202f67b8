// Keys as the BIOS keyboard service delivers them: a character and a scan
// code; an extended key has the character 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Key {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool extended() const { return ch == 0; }
  bool operator==(const Key&) const = default;
};

namespace scan {
inline constexpr uint8_t f1 = 59;
inline constexpr uint8_t f2 = 60;
inline constexpr uint8_t f3 = 61;
inline constexpr uint8_t f4 = 62;
inline constexpr uint8_t f5 = 63;
inline constexpr uint8_t f6 = 64;
inline constexpr uint8_t f7 = 65;
inline constexpr uint8_t f8 = 66;
inline constexpr uint8_t f9 = 67;
inline constexpr uint8_t f10 = 68;
inline constexpr uint8_t home = 71;
inline constexpr uint8_t up = 72;
inline constexpr uint8_t page_up = 73;
inline constexpr uint8_t left = 75;
inline constexpr uint8_t right = 77;
inline constexpr uint8_t end = 79;
inline constexpr uint8_t down = 80;
inline constexpr uint8_t page_down = 81;
inline constexpr uint8_t ins = 82;
inline constexpr uint8_t del = 83;
inline constexpr uint8_t ctrl_left = 115;
inline constexpr uint8_t ctrl_right = 116;
inline constexpr uint8_t ctrl_home = 119;
inline constexpr uint8_t alt_d = 32;
}  // namespace scan

inline constexpr Key k_enter{13, 28};
inline constexpr Key k_escape{27, 1};
inline constexpr Key k_backspace{8, 14};
inline constexpr Key k_tab{9, 15};
inline constexpr Key k_space{32, 57};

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
