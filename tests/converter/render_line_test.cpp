#include "converter/render/render_line.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/converter/converter_rig.h"

namespace converter::render {
namespace {

using testing::PixelSet;

class RenderLineTest : public ::testing::Test {
 protected:
  // Draws one line on a white screen at left margin `x0` (both sizings) and
  // pen row `y0`; returns the black pixels.
  PixelSet draw(const std::string& text, int contrast, bool squeezed = false, int columns = 0,
                int line_end = k_line_feed, int x0 = 10, int y0 = 20) {
    rig.white_screen();
    ConversionState& st = *rig.st;
    st.sizing = squeezed ? Sizing::squeezed : Sizing::normal;
    st.contrast = contrast;
    st.left_margin_normal = x0;
    st.left_margin_squeezed = x0;
    st.pen_y = y0;
    st.picture_columns = columns;
    st.line_text = text;
    st.line_length = static_cast<int>(text.size());
    st.line_end = line_end;
    render_line(st);
    return rig.black_pixels();
  }

  // The pixels of a block at (x0, y0) from offsets.
  static PixelSet at(int x0, int y0, const PixelSet& offsets) {
    PixelSet out;
    for (auto [dx, dy] : offsets) out.insert({x0 + dx, y0 + dy});
    return out;
  }

  testing::Rig rig;
};

TEST_F(RenderLineTest, WorkedExampleAtContrastOne) {
  const PixelSet expected = {
      {10, 22}, {11, 21}, {12, 20}, {12, 21},                                // "A" as "/"
      {14, 20}, {14, 21}, {14, 22}, {15, 21}, {16, 20}, {16, 21}, {16, 22},  // "#"
      {18, 22}, {19, 21}, {20, 20}, {20, 21},                                // "V" as "/"
  };
  EXPECT_EQ(draw("A#V", 1), expected);
  EXPECT_EQ(rig.st->pen_y, 23);
}

TEST_F(RenderLineTest, WorkedExampleAtContrastFour) {
  PixelSet expected = {
      {10, 22}, {11, 21}, {12, 20}, {12, 21}, {14, 20}, {14, 21}, {14, 22},
      {15, 21}, {16, 20}, {16, 21}, {16, 22}, {18, 22}, {19, 21}, {20, 20},
      {20, 21}, {11, 20}, {11, 22}, {15, 20}, {15, 22}, {19, 20}, {19, 22},  // fixed pixels
      {23, 20}, {27, 20},                                                    // fill-out dots
  };
  EXPECT_EQ(draw("A#V", 4, false, 5), expected);
  EXPECT_EQ(rig.st->pen_y, 23);
}

// Every shape cell and fixed pixel, one character at a time, at (10, 20).
TEST_F(RenderLineTest, PixelRulesPerSizingAndContrast) {
  struct Case {
    std::string text;
    bool squeezed;
    int contrast;
    PixelSet offsets;
  };
  const Case cases[] = {
      // "'" inks the left cell of row 1 only.
      {"'", false, 0, {{0, 0}}},
      {"'", false, 3, {{0, 0}, {1, 2}}},
      {"'", false, 4, {{0, 0}, {1, 2}, {1, 0}}},
      {"'", true, 1, {}},
      {"'", true, 2, {{0, 1}}},
      {"'", true, 4, {{0, 1}, {1, 1}}},
      // "," inks the left cell of row 4 only.
      {",", false, 0, {}},
      {",", false, 1, {{1, 1}}},
      {",", true, 0, {}},
      {",", true, 1, {{1, 1}}},
      // "|" inks the whole right column.
      {"|", false, 1, {{2, 0}, {2, 1}, {2, 2}}},
      {"|", false, 2, {{2, 0}, {2, 1}, {2, 2}, {1, 0}}},
      {"|", true, 2, {{1, 1}, {1, 2}}},
      {"|", true, 3, {{1, 1}, {1, 2}, {1, 0}}},
      {"|", true, 4, {{1, 1}, {1, 2}, {1, 0}}},  // the right cell of row 4 never draws
      // "#" inks everything.
      {"#", false, 0, {{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}, {2, 2}}},
      {"#", false, 2, {{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}, {2, 2}, {1, 1}, {1, 0}}},
      {"#", true, 0, {{0, 1}, {0, 2}, {1, 1}, {1, 2}}},
      // Code 0 is no space but has no ink: only the fixed pixels.
      {std::string(1, '\0'), false, 2, {}},
      {std::string(1, '\0'), false, 4, {{1, 2}, {1, 0}}},
      {"\x7f", false, 3, {{1, 2}}},
      {"\x7f", false, 4, {{1, 2}, {1, 0}}},
      {"\x7f", true, 3, {}},
      {"\x7f", true, 4, {{1, 1}}},
      // The space draws only the solarized dot.
      {" ", false, 3, {}},
      {" ", false, 4, {{1, 0}}},
      {" ", true, 4, {{1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(static_cast<uint8_t>(c.text[0])) + " squeezed " +
                 std::to_string(c.squeezed) + " contrast " + std::to_string(c.contrast));
    EXPECT_EQ(draw(c.text, c.contrast, c.squeezed), at(10, 20, c.offsets));
  }
}

TEST_F(RenderLineTest, SlantSubstitution) {
  struct Case {
    std::string text;
    std::string drawn_as;
  };
  const Case cases[] = {
      {"A", "/"},
      {"AA", "/\\"},
      {"AAA", "/A\\"},
      {"VV", "\\/"},
      {"Y", "\\"},
      {"YYY", "\\Y/"},
      {"BAB", "BAB"},
      {"BA", "B\\"},
      {"BV", "B/"},
      {"B V", "B \\"},
      {"avy", "avy"},
      {"\xA0"
       "AB",
       "\xA0"
       "AB"},         // byte 160 is no space for the test
      {"\xC1", "/"},  // the folded code is tested, the neighbours unfolded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text " + c.text);
    std::string drawn;
    const int n = static_cast<int>(c.text.size());
    for (int p = 0; p < n; ++p) {
      const auto byte = [&](int i) { return static_cast<uint8_t>(c.text[i]); };
      const int code = byte(p) & 127;
      const int as =
          (code == 'A' || code == 'V' || code == 'Y')
              ? slant_code(code, p == 0 ? ' ' : byte(p - 1), p == n - 1 ? ' ' : byte(p + 1))
              : byte(p);
      drawn += static_cast<char>(as);
    }
    EXPECT_EQ(drawn, c.drawn_as);
  }
  // The renderer draws the substituted shapes.
  EXPECT_EQ(draw("AA", 1), draw("/\\", 1));
  EXPECT_EQ(draw("\xC1", 1), draw("/", 1));
  EXPECT_NE(draw("\xA0"
                 "AB",
                 1),
            draw("\xA0"
                 "/B",
                 1));
}

TEST_F(RenderLineTest, HighBytesDrawAsTheCharacterBelow) {
  EXPECT_EQ(draw("\xC3", 2), draw("C", 2));
  EXPECT_EQ(draw("\xA0", 4, false, 1), draw(" ", 4, false, 1));
  EXPECT_EQ(draw("\x8A", 0), draw("\x0A", 0));
}

TEST_F(RenderLineTest, ALineFeedInsideASegmentDrawsAFullBlock) {
  EXPECT_EQ(draw("\n", 1), draw("#", 1));
}

TEST_F(RenderLineTest, PenMovesOnlyAfterALineFeed) {
  struct Case {
    bool squeezed;
    int line_end;
    int pen_after;
  };
  const Case cases[] = {
      {false, k_line_feed, 23}, {true, k_line_feed, 22}, {false, 'x', 20}, {true, 13, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE("squeezed " + std::to_string(c.squeezed) + " end " + std::to_string(c.line_end));
    draw("#", 1, c.squeezed, 0, c.line_end);
    EXPECT_EQ(rig.st->pen_y, c.pen_after);
  }
}

TEST_F(RenderLineTest, EmptyLineDotsOnlyAtContrastFour) {
  EXPECT_EQ(draw("", 1, false, 3), PixelSet{});
  EXPECT_EQ(rig.st->pen_y, 23);
  EXPECT_EQ(draw("", 4, false, 3), (PixelSet{{11, 20}, {15, 20}, {19, 20}}));
  EXPECT_EQ(draw("", 4, true, 3), (PixelSet{{11, 21}, {14, 21}, {17, 21}}));
  EXPECT_EQ(rig.st->pen_y, 22);
}

TEST_F(RenderLineTest, PendingStopDrawsOnlyTheFirstCharacter) {
  rig.st->stop_request = StopRequest::stop;
  EXPECT_EQ(draw("#'", 4, false, 6),
            at(10, 20, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}));
  EXPECT_EQ(rig.st->pen_y, 20);
  EXPECT_EQ(draw("", 4, false, 6), PixelSet{});  // not even the fill-out
  EXPECT_EQ(rig.st->pen_y, 20);
}

TEST_F(RenderLineTest, PixelsOffTheScreenAreNotDrawn) {
  const PixelSet right = draw("##", 1, false, 0, k_line_feed, 636, 20);
  EXPECT_EQ(right, at(636, 20, {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 0}, {2, 1}, {2, 2}}));
  const PixelSet bottom = draw("#", 0, false, 0, k_line_feed, 10, 198);
  EXPECT_EQ(bottom, at(10, 198, {{0, 0}, {0, 1}, {2, 0}, {2, 1}}));
  // A line far wider than the screen ends at its right edge.
  const PixelSet wide = draw(std::string(1000, '#'), 4, false, 2000, k_line_feed, 0, 0);
  EXPECT_EQ(wide.rbegin()->first, 638);
  EXPECT_EQ(rig.st->pen_y, 3);
}

}  // namespace
}  // namespace converter::render
