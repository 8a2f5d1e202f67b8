// Decoded characters and their 2 x 4 grids.
#include "converter/render/glyph_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "converter/charset.h"
#include "engine/platform/cp437.h"

namespace converter::render {
namespace {

// A grid as four rows of two cells, "#" ink and "." paper, rows by "|".
std::string grid(Shape shape) {
  std::string out;
  for (int row = 0; row < 4; ++row) {
    const int bit = 8 >> row;
    if (row > 0) out += '|';
    out += (shape.left_mask & bit) ? '#' : '.';
    out += (shape.right_mask & bit) ? '#' : '.';
  }
  return out;
}

struct GridCase {
  char32_t code;
  const char* expected;
};

TEST(GlyphShapes, BrailleDotsAndBlockElementsHaveExactGrids) {
  const GridCase cases[] = {
      {0x2800, "..|..|..|.."},                           // no dots
      {0x2801, "#.|..|..|.."},                           // dot 1
      {0x2802, "..|#.|..|.."},                           // dot 2
      {0x2804, "..|..|#.|.."},                           // dot 3
      {0x2808, ".#|..|..|.."},                           // dot 4
      {0x2810, "..|.#|..|.."},                           // dot 5
      {0x2820, "..|..|.#|.."},                           // dot 6
      {0x2840, "..|..|..|#."},                           // dot 7
      {0x2880, "..|..|..|.#"},                           // dot 8
      {0x2847, "#.|#.|#.|#."},                           // dots 1, 2, 3, 7
      {0x28FF, "##|##|##|##"}, {0x2588, "##|##|##|##"},  // full block
      {0x2580, "##|##|..|.."},                           // upper half
      {0x2584, "..|..|##|##"},                           // lower half
      {0x258C, "#.|#.|#.|#."},                           // left half
      {0x2590, ".#|.#|.#|.#"},                           // right half
      {0x2598, "#.|#.|..|.."},                           // quadrant upper left
      {0x259D, ".#|.#|..|.."},                           // upper right
      {0x2596, "..|..|#.|#."},                           // lower left
      {0x2597, "..|..|.#|.#"},                           // lower right
      {0x259A, "#.|#.|.#|.#"},                           // upper left and lower right
      {0x259E, ".#|.#|#.|#."},                           // upper right and lower left
      {0x2599, "#.|#.|##|##"}, {0x259B, "##|##|#.|#."}, {0x259C, "##|##|.#|.#"},
      {0x259F, ".#|.#|##|##"}, {0x2591, "#.|..|.#|.."},  // light shade: 2 cells
      {0x2592, "#.|.#|#.|.#"},                           // medium shade: 4
      {0x2593, ".#|##|#.|##"},                           // dark shade: 6
      {0x2581, "..|..|..|##"},                           // lower one eighth, rounded up to a row
      {0x2583, "..|..|##|##"},                           // lower three eighths
      {0x2587, "##|##|##|##"},                           // lower seven eighths
      {0x2594, "##|..|..|.."},                           // upper one eighth
      {0x258F, "#.|#.|#.|#."},                           // left one eighth
      {0x258B, "##|##|##|##"},                           // left five eighths
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<uint32_t>(c.code)));
    const auto shape = exact_grid(c.code);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(grid(*shape), c.expected);
  }
  EXPECT_FALSE(exact_grid(0x27FF).has_value());
  EXPECT_FALSE(exact_grid(0x2900).has_value());
  EXPECT_FALSE(exact_grid(0x257F).has_value());
  EXPECT_FALSE(exact_grid('#').has_value());
}

TEST(GlyphShapes, BoxDrawingTakesTheNearestGrid) {
  // Light lines meet in the left column at row 2; heavy and double ones are
  // two cells wide.
  const GridCase cases[] = {
      {0x2500, "..|##|..|.."},  // light horizontal
      {0x2502, "#.|#.|#.|#."},  // light vertical
      {0x250C, "..|##|#.|#."},  // down and right
      {0x2510, "..|#.|#.|#."},  // down and left
      {0x2514, "#.|##|..|.."},  // up and right
      {0x2518, "#.|#.|..|.."},  // up and left
      {0x251C, "#.|##|#.|#."},  // vertical and right
      {0x253C, "#.|##|#.|#."},  // cross
      {0x2534, "#.|##|..|.."},  // up and horizontal
      {0x256D, "..|##|#.|#."},  // an arc is a corner
      {0x2504, "..|##|..|.."},  // a dashed line a solid one
      {0x2501, "..|##|##|.."},  // heavy horizontal
      {0x2550, "..|##|##|.."},  // double horizontal
      {0x2551, "##|##|##|##"},  // double vertical
      {0x2557, "..|##|##|##"},  // double down and left
      {0x2576, "..|##|..|.."},  // light right
      {0x2577, "..|#.|#.|#."},  // light down
      {0x2571, ".#|.#|#.|#."},  // diagonal: as "/"
      {0x2572, "#.|#.|.#|.#"},  // as "\"
      {0x2573, "##|##|##|##"},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<uint32_t>(c.code)));
    const auto shape = box_grid(c.code);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(grid(*shape), c.expected);
  }
  EXPECT_FALSE(box_grid(0x24FF).has_value());
  EXPECT_FALSE(box_grid(0x2580).has_value());
}

TEST(GlyphShapes, OtherCharactersFallBackToAscii) {
  const struct {
    char32_t code;
    int ascii;
  } cases[] = {
      {U'x', 'x'},   {0x00E9, 'e'},  {0x00C5, 'A'}, {0x00DF, 'B'}, {0x00D7, 'x'},
      {0x201C, '"'}, {0x2019, '\''}, {0x2014, '-'}, {0x2026, '.'}, {0xFF21, 'A'},
      {0x263A, 1},   {0x2665, 3},    {0x4E2D, '?'}, {0xFFFD, '?'}, {0x1F600, '?'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<uint32_t>(c.code)));
    EXPECT_EQ(ascii_fallback(c.code), c.ascii);
  }
}

TEST(GlyphShapes, EveryCodePage437CharacterHasAShape) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    const char32_t code = decode_text(one, Charset::cp437)[0];
    EXPECT_FALSE(drawn_as_unknown(code)) << byte;
  }
  EXPECT_TRUE(drawn_as_unknown(0x4E2D));
  EXPECT_TRUE(drawn_as_unknown(0xFFFD));
  EXPECT_FALSE(drawn_as_unknown(U'?'));
}

TEST(GlyphShapes, ColumnsOfALine) {
  const ShapeTable& table = shape_table();
  // Blanks, an exact grid, a fallback, and the slant of "A" at both edges
  // of a run whose neighbours are decoded characters.
  const std::u32string text = U"A\u2588A \u3000\u2800\u00E9";
  const auto columns = column_shapes(text);
  ASSERT_EQ(columns.size(), text.size());
  EXPECT_EQ(columns[0], (ColumnShape{table['/'], false}));
  EXPECT_EQ(columns[1], (ColumnShape{Shape{15, 15}, false}));
  EXPECT_EQ(columns[2], (ColumnShape{table['\\'], false}));
  for (int i = 3; i <= 5; ++i) EXPECT_TRUE(columns[static_cast<std::size_t>(i)].blank) << i;
  EXPECT_EQ(columns[6], (ColumnShape{table['e'], false}));
  // A control code keeps its own table entry, as in a line of bytes.
  EXPECT_EQ(column_shapes(U"\n")[0], (ColumnShape{table[10], false}));
}

TEST(Charset, DecodesUtf8AndCodePage437) {
  EXPECT_EQ(decode_text("a\xE2\x96\x88\xE2\xA3\xBF", Charset::utf8), U"a\u2588\u28FF");
  // Each maximal ill-formed subpart (a cut character, an overlong form, a
  // byte of an encoded surrogate) is one replacement character; a byte
  // order mark is left out.
  EXPECT_EQ(decode_text("\xEF\xBB\xBFx\xE2\x96y\xFF", Charset::utf8), U"x\uFFFDy\uFFFD");
  EXPECT_EQ(decode_text("\xC0\xAF\xED\xA0\x80", Charset::utf8), std::u32string(5, U'\uFFFD'));
  EXPECT_EQ(decode_text("\xDB\xB0\xB1\xB2\xC4\x41\x01", Charset::cp437),
            U"\u2588\u2591\u2592\u2593\u2500A\u0001");
  std::u32string tabbed = U"\u2588\tx\t";
  expand_tabs(tabbed);
  EXPECT_EQ(tabbed, U"\u2588       x       ");
}

TEST(Charset, ColumnsAndUnknownCharactersAreCountedWithoutDecoding) {
  // What decoding a whole text gives, counted without it: the columns and
  // the characters drawn as "?"; and the start of the text as far as some
  // columns.
  const std::string texts[] = {
      "",
      "plain ASCII, longer than a word or two\tand a tab",
      "\xEF\xBB\xBF\xE2\x96\x88\t\xE4\xB8\xAD\xEF\xBB\xBFx\t\xE2\xA3\xBF",
      "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE2\x96"
      "a\xF0\x9F\x98\x80\xC3",
      "caf\xC3\xA9 \x80\xB0\xDB\x8D\x8A\x01\x1A\t\xFF\xEF\xBF\xBD",
      // Read 16 bytes at a time where it can be: a character cut short by
      // the lead of the next at the end of such a piece, a stray
      // continuation byte, a tab, a byte order mark among them.
      std::string(13, 'a') + "\xE2\x96\xE1\x80\x80" + std::string(20, 'b'),
      std::string(14, 'a') + "\xE2\x96\x88\xE2\x96\x88\x88" + std::string(14, 'c'),
      "\xE2\xA3\xBF "
      "\xE2\x96\x88\xE2\x94\x82x\xE2\xA3\xBF\xE2\x96\x88y\xE2\x94\x82\xE2\xA3\xBF\xE2\x96\x88"
      "\xE2\x94\x82\t\xE2\xA3\xBF\xEF\xBB\xBF\xE2\x96\x88\xE2\x94\x82\xEE\x80\x80\xE2\xA3\xBF\xE2"
      "\x96\x88",
  };
  for (const std::string& text : texts) {
    for (const Charset charset : {Charset::utf8, Charset::cp437}) {
      SCOPED_TRACE(text + " " + std::string(to_string(charset)));
      std::u32string decoded = decode_text(text, charset);
      const auto unknown =
          static_cast<uint64_t>(std::count_if(decoded.begin(), decoded.end(), drawn_as_unknown));
      expand_tabs(decoded);
      const TextCount count = count_text(text, charset);
      EXPECT_EQ(count.columns, decoded.size());
      EXPECT_EQ(count.unknown, unknown);
      for (const std::size_t columns : {0, 1, 3, 100}) {
        bool complete = false;
        const std::u32string start = decode_columns(text, charset, columns, complete);
        EXPECT_TRUE(std::u32string_view(decoded).starts_with(start));
        if (complete) {
          EXPECT_EQ(start, decoded);
        } else {
          EXPECT_GT(start.size(), columns);
        }
      }
    }
  }
}

TEST(Charset, UnknownCharactersOfThreeBytesAreCountedPageByPage) {
  // Every character of three bytes, a page of 256 at a time, in long runs
  // (counted many bytes at once, the characters known to have shapes
  // without a look-up) and shifted by ASCII now and then, so that the
  // characters meet the edges of the pieces read at once: the count is that
  // of the decoded text, on both sides of each range that has shapes.
  for (char32_t page = 0x800; page < 0x10000; page += 0x100) {
    if (page >= 0xD800 && page < 0xE000) continue;  // surrogates
    std::string text;
    for (char32_t code = page; code < page + 0x100; ++code) {
      platform::append_utf8(text, code);
      if (code % 7 == 0) text += 'a';
      if (code % 31 == 0) text += "bc";
    }
    SCOPED_TRACE(static_cast<unsigned>(page));
    const std::u32string decoded = decode_text(text, Charset::utf8);
    const TextCount count = count_text(text, Charset::utf8);
    EXPECT_EQ(count.columns, decoded.size());
    EXPECT_EQ(count.unknown, static_cast<uint64_t>(
                                 std::count_if(decoded.begin(), decoded.end(), drawn_as_unknown)));
  }
}

TEST(Charset, Names) {
  EXPECT_EQ(charset_named("utf-8"), Charset::utf8);
  EXPECT_EQ(charset_named("UTF8"), Charset::utf8);
  EXPECT_EQ(charset_named("Cp437"), Charset::cp437);
  EXPECT_FALSE(charset_named("latin1").has_value());
  EXPECT_FALSE(charset_named("").has_value());
  EXPECT_EQ(to_string(Charset::utf8), "utf-8");
}

}  // namespace
}  // namespace converter::render
