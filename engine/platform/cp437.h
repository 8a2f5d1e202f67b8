// Code page 437 to Unicode, through iconv, for snapshots and terminals; and
// the one UTF-8 encoder and decoder of the programs (key scripts, terminal
// and window input, printer art read as UTF-8).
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

// What the bytes at the start of a text are in UTF-8, read strictly (RFC
// 3629): no overlong forms, no encoded surrogates, nothing above U+10FFFF.
struct Utf8Char {
  // The character, or U+FFFD for bytes that are none.
  char32_t code_point = 0xFFFD;
  // Bytes taken: the character's, or else those of the maximal ill-formed
  // subpart (the longest start of a valid sequence, at least one byte), so
  // that each such subpart is one replacement, as Unicode recommends.
  // 0 only for an empty text.
  std::size_t length = 0;
  bool valid = false;
  // The text ends inside a character that more bytes could still complete.
  bool cut_short = false;
};
inline Utf8Char next_utf8(std::string_view text) {
  Utf8Char c;
  if (text.empty()) return c;
  const auto lead = static_cast<unsigned char>(text[0]);
  c.length = 1;
  if (lead < 0x80) {
    c.code_point = lead;
    c.valid = true;
    return c;
  }
  // The well-formed sequences (Unicode table 3-7): the lead fixes the length
  // and the range of the second byte; every later byte is 80 to BF.
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return c;  // 80 to C1 and F5 to FF never start a character
  }
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == text.size()) {
      c.cut_short = true;
      return c;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < low || byte > high) return c;
    code = (code << 6) | (byte & 0x3F);
    c.length = i + 1;
    low = 0x80;
    high = 0xBF;
  }
  c.code_point = code;
  c.valid = true;
  return c;
}

// Decodes the UTF-8 character at the start of text into out; returns its
// length in bytes, 0 when the bytes are not a whole valid character.
std::size_t decode_utf8(std::string_view text, char32_t& out);

// A Unicode code point back to code page 437, when it has one.
bool unicode_to_cp437(char32_t code_point, uint8_t& out);

}  // namespace platform
