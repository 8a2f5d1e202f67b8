#include "engine/platform/cp437.h"

#include <iconv.h>

#include <array>
#include <map>

namespace platform {
namespace {

// The graphic characters the PC shows for the control codes 1 to 31 and for
// 127; iconv maps those bytes to control characters, which a screen cannot
// show.
constexpr char32_t k_control_glyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
constexpr char32_t k_house = U'\u2302';

std::string encode_utf8(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

struct Tables {
  std::array<std::string, 256> utf8;
  std::array<char32_t, 256> code_points{};
  std::map<char32_t, uint8_t> reverse;

  Tables() {
    iconv_t cd = iconv_open("UTF-8", "CP437");
    for (int ch = 0; ch < 256; ++ch) {
      if (ch < 32) {
        utf8[ch] = encode_utf8(k_control_glyphs[ch]);
      } else if (ch == 127) {
        utf8[ch] = encode_utf8(k_house);
      } else if (ch < 127 || cd == reinterpret_cast<iconv_t>(-1)) {
        // Without a converter the codes from 128 up all become "?", while ASCII and the control
        // glyphs still come out right.
        utf8[ch] = ch < 127 ? std::string(1, static_cast<char>(ch)) : std::string("?");
      } else {
        char in[1] = {static_cast<char>(ch)};
        char out[8] = {};
        char* in_ptr = in;
        char* out_ptr = out;
        std::size_t in_left = 1, out_left = sizeof out;
        // Returns the converter to its initial state, so that a byte that failed leaves nothing
        // behind for the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
          utf8[ch] = "?";
        } else {
          // iconv has moved out_ptr past the last byte it wrote, so the two pointers bound the
          // result without a terminator.
          utf8[ch] = std::string(out, out_ptr);
        }
      }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    for (int ch = 0; ch < 256; ++ch) {
      if (decode_utf8(utf8[ch], code_points[ch]) == 0) code_points[ch] = U'?';
    }
    // Several codes can show the same code point (every code iconv could not
    // map shows "?"): walking down from 255, the lowest such code is the one
    // kept, so "?" goes back to 63. Code 0 shows a blank but is never typed;
    // a space goes back to 32.
    for (int ch = 255; ch >= 1; --ch) reverse[code_points[ch]] = static_cast<uint8_t>(ch);
    reverse[U' '] = ' ';
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

const std::string& cp437_to_utf8(uint8_t ch) {
  return tables().utf8[ch];
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  for (char c : text) out += cp437_to_utf8(static_cast<uint8_t>(c));
  return out;
}

char32_t cp437_to_unicode(uint8_t ch) {
  return tables().code_points[ch];
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes carry 4, 6 and 6 bits: U+2302 becomes E2 8C 82.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t decode_utf8(std::string_view text, char32_t& out) {
  const Utf8Char c = next_utf8(text);
  if (!c.valid) return 0;
  out = c.code_point;
  return c.length;
}

bool unicode_to_cp437(char32_t code_point, uint8_t& out) {
  const auto& rev = tables().reverse;
  auto it = rev.find(code_point);
  if (it == rev.end()) return false;
  out = it->second;
  return true;
}

}  // namespace platform
