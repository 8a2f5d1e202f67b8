/*
 * Checks code page 437 both ways: a sample of bytes is turned into UTF-8, then two Unicode
 * characters are looked up, one that has a byte and one that has none.
 */
#include "engine/platform/cp437.h"

#include <gtest/gtest.h>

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
    SCOPED_TRACE(int(c.ch));
    EXPECT_EQ(cp437_to_utf8(c.ch), c.utf8);
  }
  // The table above turns 201 into U+2554, so this closes the round trip.
  uint8_t back = 0;
  ASSERT_TRUE(unicode_to_cp437(U'\u2554', back));
  EXPECT_EQ(back, 201);
  EXPECT_FALSE(unicode_to_cp437(U'\u20AC', back));
}

}  // namespace
}  // namespace platform
