// Code page 437 to Unicode, through iconv, for snapshots and terminals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The UTF-8 form of one code page 437 character as the PC shows it: the
// control range 1 to 31 and 127 are the PC's graphic characters, 0 a blank.
const std::string& cp437_to_utf8(uint8_t ch);

std::string cp437_to_utf8(std::string_view text);

// The Unicode code point of one code page 437 character, as above.
char32_t cp437_to_unicode(uint8_t ch);

// Appends the UTF-8 form of a code point of the Basic Multilingual Plane
// (every character a PC screen shows).
void append_utf8(std::string& out, char32_t code_point);

// Decodes the UTF-8 character at the start of text into out; returns its
// length in bytes, 0 when the bytes are not a whole valid character.
std::size_t decode_utf8(std::string_view text, char32_t& out);

// A Unicode code point back to code page 437, when it has one.
bool unicode_to_cp437(char32_t code_point, uint8_t& out);

}  // namespace platform
