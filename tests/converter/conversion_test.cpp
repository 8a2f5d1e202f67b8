#include "converter/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "converter/picture_writer.h"
#include "tests/converter/converter_rig.h"

namespace converter {
namespace {

using Bytes = std::vector<uint8_t>;

// The end follows the last copy too, so 57 copies make 57 complete lines; a count of 0 gives an
// empty text.
std::string lines_of(int count, const std::string& line, const std::string& end = "\r\n") {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + end;
  return text;
}

class ConversionTest : public ::testing::Test {
 protected:
  void use_bytes(const std::string& text) {
    st.input_bytes = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
    st.input_path = "ART.TXT";
  }
  // Measures and draws; returns the assembled picture in a conversion.
  Bytes run(const std::string& text, Optn optn, Sizing sizing = Sizing::normal, int contrast = 1) {
    use_bytes(text);
    st.OPTN = optn;
    st.sizing = sizing;
    st.contrast = contrast;
    EXPECT_EQ(*measure_picture(st), PassEnd::complete);
    EXPECT_EQ(*draw_picture(st), PassEnd::complete);
    return Bytes(picture_bytes(st).begin(), picture_bytes(st).end());
  }
  testing::Rig rig;
  ConversionState& st = *rig.st;
};

// The column count is the longest segment between carriage returns, not their sum: AB and CD share
// one line and give 2. A tab runs to the next multiple of 8, so abc, a tab and x take 9 columns.
TEST_F(ConversionTest, MeasuringCountsLinesAndTheLongestSegment) {
  struct Case {
    const char* name;
    std::string text;
    int lines;
    int columns;
  };
  const Case cases[] = {
      {"empty", "", 0, 0},
      {"overstruck pairs", "AB\rCD\r\n", 1, 2},
      {"no carriage return at the end", "ABC\r\nDE", 2, 3},
      {"tabs expanded", "abc\tx\r\n\t\r\n", 2, 9},
      {"line-feed-only file", "one\ntwo\nthree\n", 3, 5},
      {"only end-of-file marks", std::string(200, '\x1a'), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing resets the counts between cases, so measure_picture must start them afresh: the last
    // case expects 0 and 0 right after 3 and 5.
    use_bytes(c.text);
    EXPECT_EQ(*measure_picture(st), PassEnd::complete);
    EXPECT_EQ(st.picture_lines, c.lines);
    EXPECT_EQ(st.picture_columns, c.columns);
  }
}

TEST_F(ConversionTest, ACharsetCountsCharactersAndKeepsHighBitBytesInThem) {
  // U+258D and U+258A end in bytes 141 and 138, which are a carriage return
  // and a line feed in a file of bytes; in UTF-8 they stay parts of their
  // characters, and the file's lines end in line feeds alone.
  struct Case {
    const char* name;
    Charset charset;
    std::string text;
    int lines;
    int columns;
  };
  const Case cases[] = {
      {"UTF-8", Charset::utf8, "\xE2\x96\x8D\xE2\x96\x8A\n\xE2\x96\x88\n", 2, 2},
      {"UTF-8 with a tab", Charset::utf8, "\xE2\x96\x88\tx\r\n", 1, 9},
      {"code page 437", Charset::cp437, "\xDB\x8D\x8A\xB0\n", 1, 4},
      // As bytes, 141 is a carriage return and the line feeds inside the
      // segment after it ordinary characters.
      {"bytes", Charset::bytes, "\xE2\x96\x8D\xE2\x96\x8A\n\xE2\x96\x88\n", 1, 8},
  };
  // In the bytes case the carriage return 141 splits the text into segments of 2 and 8 bytes; the
  // 8 include both line feeds, hence one line of 8 columns.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    st.charset = c.charset;
    use_bytes(c.text);
    ASSERT_EQ(*measure_picture(st), PassEnd::complete);
    EXPECT_EQ(st.picture_lines, c.lines);
    EXPECT_EQ(st.picture_columns, c.columns);
  }
}

TEST_F(ConversionTest, ACharsetDrawsAsciiAsItsBytesDraw) {
  // Lines wider than the screen (only the columns that reach it are
  // decoded) with slanting letters around its right edge, whose shapes
  // depend on the character after them; tabs; more lines than a picture.
  std::string wide;
  for (int i = 0; i < 400; ++i) wide += "xAxVYx A"[i % 8];
  const std::string texts[] = {
      lines_of(3, wide),
      lines_of(3, std::string(159, 'x') + "Ax" + std::string(50, 'x')) + lines_of(2, "A\tV Y"),
      lines_of(3, std::string(213, 'x') + "Ax" + std::string(50, 'x')),
      lines_of(200, "x\tAV") + wide,
      wide + "\r" + std::string(200, '#') + "\r\n",
  };
  for (const std::string& text : texts) {
    for (const Optn optn : {Optn::preview, Optn::conversion}) {
      for (const Sizing sizing : {Sizing::normal, Sizing::squeezed}) {
        for (const int contrast : {1, 4}) {
          SCOPED_TRACE(text.substr(0, 40) + " optn " + std::to_string(optn_number(optn)) + " " +
                       std::string(to_string(sizing)) + " contrast " + std::to_string(contrast));
          st.charset = Charset::bytes;
          const Bytes as_bytes = run(text, optn, sizing, contrast);
          const auto pixels = rig.black_pixels();
          for (const Charset charset : {Charset::utf8, Charset::cp437}) {
            st.charset = charset;
            // A byte order mark takes no column.
            const std::string bom = charset == Charset::utf8 ? "\xEF\xBB\xBF" : "";
            EXPECT_EQ(run(bom + text, optn, sizing, contrast), as_bytes);
            EXPECT_EQ(rig.black_pixels(), pixels);
          }
        }
      }
    }
  }
}

// The expected values fit cells of 4 by 3 pixels in normal sizing and 3 by 2 in squeezed. For 80
// columns that is (640 - 320) / 2 = 160 and (639 - 240) / 2 = 199, rounded down; for 57 normal
// lines the top is (198 - 171) / 2 = 13. A preview too large for the screen starts at 0, and a
// conversion starts at row 80 whatever its length.
TEST_F(ConversionTest, Placement) {
  struct Case {
    Optn optn;
    Sizing sizing;
    int lines;
    int columns;
    int top;  // of the sizing
    int left_normal;
    int left_squeezed;
  };
  const Case cases[] = {
      {Optn::preview, Sizing::normal, 57, 80, 13, 160, 199},
      {Optn::preview, Sizing::normal, 66, 159, 0, 2, 81},
      {Optn::preview, Sizing::normal, 200, 160, 0, 0, 79},
      {Optn::preview, Sizing::squeezed, 50, 212, 49, 0, 1},
      {Optn::preview, Sizing::squeezed, 99, 213, 0, 0, 0},
      {Optn::preview, Sizing::squeezed, 0, 0, 99, 320, 319},
      {Optn::conversion, Sizing::normal, 10, 80, 80, 160, 199},
      {Optn::conversion, Sizing::squeezed, 300, 300, 80, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(to_string(c.optn)) + " " + std::string(to_string(c.sizing)) + " " +
                 std::to_string(c.lines) + " x " + std::to_string(c.columns));
    st.OPTN = c.optn;
    st.sizing = c.sizing;
    st.picture_lines = c.lines;
    st.picture_columns = c.columns;
    place_picture(st);
    // Both left margins must be right whatever the sizing, while the top is checked for the sizing
    // in use.
    EXPECT_EQ(st.squeezed() ? st.top_squeezed : st.top_normal, c.top);
    EXPECT_EQ(st.left_margin_normal, c.left_normal);
    EXPECT_EQ(st.left_margin_squeezed, c.left_squeezed);
  }
}

TEST_F(ConversionTest, PreviewIsCentred) {
  run(lines_of(57, std::string(80, '#')), Optn::preview);
  const auto black = rig.black_pixels();
  ASSERT_FALSE(black.empty());
  // One past the last row and column, so the first black pixel found replaces both.
  int top = 200, left = 640;
  for (auto [x, y] : black) {
    top = std::min(top, y);
    left = std::min(left, x);
  }
  EXPECT_EQ(top, 13);
  EXPECT_EQ(left, 160);
  EXPECT_EQ(st.lines_done, 57);
}

// A preview stops when the 200 screen rows are used up: 67 lines of 3 rows, the last one cut, or
// 100 of 2. A conversion fills 720 picture rows with 120 lines of 3 rows or 180 of 2, each row
// stored twice, and draws one line more before it stops.
TEST_F(ConversionTest, LineLimits) {
  struct Case {
    Optn optn;
    Sizing sizing;
    int lines;
    int lines_done;
  };
  const Case cases[] = {
      {Optn::preview, Sizing::normal, 70, 67},        {Optn::preview, Sizing::squeezed, 120, 100},
      {Optn::conversion, Sizing::normal, 200, 121},   {Optn::conversion, Sizing::normal, 120, 120},
      {Optn::conversion, Sizing::squeezed, 200, 181},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(to_string(c.optn)) + " " + std::string(to_string(c.sizing)) + " " +
                 std::to_string(c.lines) + " lines");
    run(lines_of(c.lines, "#"), c.optn, c.sizing);
    EXPECT_EQ(st.lines_done, c.lines_done);
  }
}

// The rows must hold at least (r + 1) * 72 bytes; callers assert the full size first because
// nothing is checked here.
bool row_has_ink(const std::vector<uint8_t>& rows, int r) {
  const auto begin = rows.begin() + r * 72;
  return std::any_of(begin, begin + 72, [](uint8_t b) { return b != 0; });
}

// Lines of "." (ink in the block's third row only) and then one "#" (ink
// everywhere) past the limit: the picture has exactly 720 rows, none of
// them from the "#".
TEST_F(ConversionTest, LinePastTheLimitIsDrawnButNotCaptured) {
  struct Case {
    Sizing sizing;
    int limit;
    int inked_rows;
  };
  // Normal: the third of each line's 3 screen rows, stored twice. Squeezed:
  // the third row is carried into the next line's strip and captured with
  // it, so lines 1 to 179 show and line 180's is never captured.
  for (const Case c : {Case{Sizing::normal, 120, 240}, Case{Sizing::squeezed, 180, 358}}) {
    SCOPED_TRACE(to_string(c.sizing));
    const Bytes file = run(lines_of(c.limit, ".") + "#\r\n", Optn::conversion, c.sizing);
    const auto rows = testing::decode_rows(file);
    ASSERT_EQ(rows.size(), 720u * 72);
    int inked = 0;
    for (int r = 0; r < 720; ++r) inked += row_has_ink(rows, r);
    EXPECT_EQ(inked, c.inked_rows);
    EXPECT_EQ(st.lines_done, c.limit + 1);
  }
}

TEST_F(ConversionTest, SqueezedBlockReachesIntoTheNextLine) {
  // "." inks the third row of its block, which is the first row of the next
  // (empty) line: screen rows 80 and 81 of line 1 are blank (picture rows 0
  // to 3) and its row 82 comes as row 80 of line 2 (picture rows 4 and 5).
  const Bytes file = run(".\r\n\r\n", Optn::conversion, Sizing::squeezed, 1);
  const auto rows = testing::decode_rows(file);
  ASSERT_EQ(rows.size(), 720u * 72);
  std::vector<int> inked;
  for (int r = 0; r < 720; ++r) {
    if (row_has_ink(rows, r)) inked.push_back(r);
  }
  EXPECT_EQ(inked, (std::vector<int>{4, 5}));
}

TEST_F(ConversionTest, EmptyFileGivesABlankPicture) {
  for (Sizing sizing : {Sizing::normal, Sizing::squeezed}) {
    SCOPED_TRACE(to_string(sizing));
    const Bytes file = run("", Optn::conversion, sizing);
    // A blank row packs into two bytes, a run header and a zero, so 720 rows take 1440 bytes after
    // the 640 that precede the data.
    EXPECT_EQ(file.size(), 640u + 720 * 2);
    EXPECT_EQ(file[1], 7);  // "ART.TXT"
    const auto rows = testing::decode_rows(file);
    EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST_F(ConversionTest, EveryCapturedRowIsStoredTwice) {
  std::string art;
  // The growing indent moves the same characters across different byte and bit positions. The 40
  // lines fill the first 240 picture rows, and the rest are padding.
  for (int i = 0; i < 40; ++i)
    art += std::string(static_cast<std::size_t>(i), ' ') + "A#V/\\.,'|" + "\r\n";
  const Bytes file = run(art, Optn::conversion, Sizing::normal, 4);
  const auto rows = testing::decode_rows(file);
  ASSERT_EQ(rows.size(), 720u * 72);
  for (int r = 0; r < 720; r += 2) {
    ASSERT_TRUE(
        std::equal(rows.begin() + r * 72, rows.begin() + (r + 1) * 72, rows.begin() + (r + 1) * 72))
        << "rows " << r << " and " << r + 1;
  }
}

TEST_F(ConversionTest, StopRequestEndsThePasses) {
  use_bytes(lines_of(50, std::string(100, '#')));
  st.OPTN = Optn::conversion;
  // Set before either pass starts, and still set for the second: measure_picture must not clear
  // it.
  st.stop_request = StopRequest::stop;
  EXPECT_EQ(*measure_picture(st), PassEnd::stopped);
  EXPECT_EQ(*draw_picture(st), PassEnd::stopped);
  EXPECT_EQ(st.lines_done, 0);
}

TEST(ConversionTrap, F9DuringTheDrawingPassStopsIt) {
  testing::Rig rig({platform::DelayItem{3000}, platform::extended_key(platform::scan::f9)});
  ConversionState& st = *rig.st;
  rig.pf->keyboard().arm_trap(platform::scan::f9, [&st] { st.stop_request = StopRequest::stop; });
  const std::string text = lines_of(100, std::string(100, '#'));
  st.input_bytes = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
  st.input_path = "ART.TXT";
  st.OPTN = Optn::conversion;
  ASSERT_EQ(*measure_picture(st), PassEnd::complete);
  EXPECT_EQ(*draw_picture(st), PassEnd::stopped);
  EXPECT_GT(st.lines_done, 0);
  EXPECT_LT(st.lines_done, 100);
}

// Covers bare carriage returns, tabs, an end-of-file mark inside the text, high-bit line ends and
// trailing marks, where reading from a file could differ from reading memory.
TEST_F(ConversionTest, DosFileAndBytesInMemoryGiveTheSamePicture) {
  std::string art;
  for (int i = 0; i < 130; ++i)
    art += std::string(static_cast<std::size_t>(i % 50), 'V') + "\tA\x1a" + "Y\r";
  art += "\n\x8d\x8a" + std::string(3, '\x1a');
  for (Sizing sizing : {Sizing::normal, Sizing::squeezed}) {
    SCOPED_TRACE(to_string(sizing));
    const Bytes from_memory = run(art, Optn::conversion, sizing, 3);
    rig.write_file("ART.TXT", art);
    // Without bytes in memory the passes have to read the file at input_path. The option, sizing
    // and contrast set by run stay in force, so only the source of the text differs.
    st.input_bytes.reset();
    st.input_path = "ART.TXT";
    ASSERT_TRUE(measure_picture(st).ok());
    ASSERT_TRUE(draw_picture(st).ok());
    EXPECT_EQ(Bytes(picture_bytes(st).begin(), picture_bytes(st).end()), from_memory);
  }
}

}  // namespace
}  // namespace converter
