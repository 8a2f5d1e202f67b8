// The PC's key codes, as the BIOS keyboard service delivers them: an
// ordinary key gives its character byte (and the scan code of its key), an
// extended key the byte 0 and its scan code. Every program and the display
// engine name keys through these constants.
#pragma once

#include <cstdint>

namespace platform {

// Character bytes of the ordinary keys that have no printable character.
namespace chars {
inline constexpr uint8_t backspace = 8;
inline constexpr uint8_t tab = 9;
inline constexpr uint8_t ctrl_enter = 10;  // line feed
inline constexpr uint8_t enter = 13;       // RETURN: carriage return
inline constexpr uint8_t escape = 27;
inline constexpr uint8_t space = 32;
inline constexpr uint8_t ctrl_backspace = 127;
}  // namespace chars

namespace scan {
// The keys of the character bytes above.
inline constexpr uint8_t escape = 1;
inline constexpr uint8_t backspace = 14;
inline constexpr uint8_t tab = 15;
inline constexpr uint8_t enter = 28;
inline constexpr uint8_t space = 57;

// Extended keys.
inline constexpr uint8_t f1 = 59;  // F1 to F10 are 59 to 68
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
inline constexpr uint8_t shift_f1 = 84;  // Shift, Ctrl and Alt with F1 to F10:
inline constexpr uint8_t ctrl_f1 = 94;   // ten codes from each of these
inline constexpr uint8_t alt_f1 = 104;
inline constexpr uint8_t ctrl_left = 115;
inline constexpr uint8_t ctrl_right = 116;
inline constexpr uint8_t ctrl_end = 117;
inline constexpr uint8_t ctrl_page_down = 118;
inline constexpr uint8_t ctrl_home = 119;
inline constexpr uint8_t alt_1 = 120;  // Alt with 1 to 9 and 0: 120 to 129
inline constexpr uint8_t alt_minus = 130;
inline constexpr uint8_t alt_equals = 131;
inline constexpr uint8_t ctrl_page_up = 132;
inline constexpr uint8_t alt_d = 32;  // Alt with a letter: the letter's scan code
}  // namespace scan

}  // namespace platform
