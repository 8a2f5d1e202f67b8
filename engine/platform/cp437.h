// Code page 437 to Unicode, through iconv, for snapshots and terminals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The UTF-8 form of one code page 437 character as the PC shows it: the
// control range 1 to 31 and 127 are the PC's graphic characters, 0 a blank.
const std::string& cp437_to_utf8(uint8_t ch);

std::string cp437_to_utf8(std::string_view text);

// A Unicode code point back to code page 437, when it has one.
bool unicode_to_cp437(char32_t code_point, uint8_t& out);

}  // namespace platform
