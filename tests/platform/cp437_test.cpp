/*
 * Checks the character table in both directions at selected codes, then the UTF-8 decoder against
 * well-formed and broken byte strings. The decoder cases run through a loop that takes one
 * character or one ill-formed piece at a time, so they test the reported lengths as well as the
 * code points. Direct calls then cover the return values that loop does not look at.
 */
#include "engine/platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Cp437, MapsThePcCharactersToUnicode) {
  const struct {
    uint8_t ch;
    const char* utf8;
  } cases[] = {
      {'A', "A"},      {0, " "},        {1, "\u263A"},   {127, "\u2302"}, {128, "\u00C7"},
      {155, "\u00A2"}, {179, "\u2502"}, {186, "\u2551"}, {188, "\u255D"}, {201, "\u2554"},
      {205, "\u2550"}, {219, "\u2588"}, {225, "\u00DF"}, {255, "\u00A0"},
  };
  for (const auto& c : cases) {
    // Cast so that a failure shows the code as a number, not a raw character.
    SCOPED_TRACE(int(c.ch));
    EXPECT_EQ(cp437_to_utf8(c.ch), c.utf8);
  }
  uint8_t back = 0;
  ASSERT_TRUE(unicode_to_cp437(U'\u2554', back));
  EXPECT_EQ(back, 201);
  EXPECT_FALSE(unicode_to_cp437(U'\u20AC', back));
}

// The code points a text decodes to, U+FFFD for each ill-formed subpart.
std::u32string decode_all(std::string_view text) {
  // Each step must report a length above zero, even for bad bytes, or this loop would not end.
  std::u32string out;
  while (!text.empty()) {
    const Utf8Char c = next_utf8(text);
    out += c.code_point;
    text.remove_prefix(c.length);
  }
  return out;
}

constexpr char32_t R = 0xFFFD;

// Text is split after some hex escapes because a following a or b would be read as another hex
// digit. In the last case F1 80 80, E1 80 and C2 each give one replacement before the b.
const struct Utf8Case {
  const char* what;
  std::string_view bytes;
  std::u32string code_points;
} k_utf8_cases[] = {
    {"ASCII", "a/", U"a/"},
    {"two, three and four bytes", "\xC3\xA9\xE2\x96\x88\xF0\x9F\x98\x80",
     U"\u00E9\u2588\U0001F600"},
    {"the ends of each length",
     "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
     U"\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
    {"overlong slash in two bytes", "\xC0\xAF", {R, R}},
    {"overlong slash in three bytes", "\xE0\x80\xAF", {R, R, R}},
    {"overlong slash in four bytes", "\xF0\x80\x80\xAF", {R, R, R, R}},
    {"overlong A", "\xC1\x81", {R, R}},
    {"overlong NUL", "\xC0\x80", {R, R}},
    {"encoded surrogates", "\xED\xA0\x80\xED\xBF\xBF", {R, R, R, R, R, R}},
    {"the last before the surrogates", "\xED\x9F\xBF", U"\uD7FF"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
    {"leads that never start a character", "\xF5\x80\xFF\xFE", {R, R, R, R}},
    {"a lone continuation byte",
     "a\x80"
     "b",
     {U'a', R, U'b'}},
    {"a cut character is one replacement",
     "\xE2\x96"
     "a",
     {R, U'a'}},
    {"a cut four-byte character", "\xF0\x9F\x98", {R}},
    // The example of the Unicode standard (chapter 3, U+FFFD substitution).
    {"maximal subparts",
     "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     {U'a', R, R, R, U'b', R, U'c', R, R, U'd'}},
};

TEST(Utf8, DecodesStrictlyAMaximalSubpartAReplacement) {
  for (const Utf8Case& c : k_utf8_cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode_all(c.bytes), c.code_points);
  }
  char32_t out = 0;
  EXPECT_EQ(decode_utf8("\xE2\x96\x88", out), 3u);
  EXPECT_EQ(out, U'\u2588');
  // Zero means no whole character, whether the bytes are invalid or merely end early.
  EXPECT_EQ(decode_utf8("\xC0\xAF", out), 0u);
  EXPECT_EQ(decode_utf8("\xE2\x96", out), 0u);
  // E2 96 could still be completed by another byte, whereas 41 can never continue E2.
  EXPECT_TRUE(next_utf8("\xE2\x96").cut_short);
  EXPECT_FALSE(next_utf8("\xE2\x41").cut_short);
}

}  // namespace
}  // namespace platform
