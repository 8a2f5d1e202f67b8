/*
 * Feeds small files to open_input, read_segment and close_input and compares the segments that
 * come out with a table written by hand. The same table runs twice, once from bytes held in memory
 * and once from a DOS file, so both sources must give the same result. The tests work on the
 * ConversionState in the rig: the input is set there, and read_segment leaves its result in
 * line_text and line_end. Tab expansion, the text of a file with line feeds alone, a file cut
 * short and a missing file have tests of their own.
 */
#include "converter/art_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/converter/converter_rig.h"

namespace converter {
namespace {

using testing::Segment;

// An end of LF closes a line. After a bare CR the end is the byte that follows, which stays unread
// and starts the next segment: "AB\rCD" gives the end 'C' and then the text "CD".
constexpr int LF = k_line_feed;
const std::string EOFM = "\x1a";  // an end-of-file mark

// The lengths place a byte on the edge of a 128-byte block: after rep('A', 127) the next byte is
// the last of its block, and "ZZ\r\n" with 124 more bytes fills one exactly.
std::string rep(char ch, std::size_t n) {
  return std::string(n, ch);
}

// The end of the data is not listed as a segment, so a file without any text has an empty list.
struct ReaderCase {
  const char* name;
  std::string input;
  std::vector<Segment> segments;  // before the end of the data
};

// Small files around the rules of segments, blocks and end-of-file marks.
const std::vector<ReaderCase>& reader_cases() {
  // A file without any carriage return gets one before each line feed, and this moves the block
  // edges. In "LF-only across a block end" the added CR is byte 128 and the line feed starts the
  // second block. In "mark in an earlier block" 10 + 1 + 115 characters and CR LF make 128 bytes,
  // so the mark is outside the final block and turns into a blank.
  static const std::vector<ReaderCase> cases = {
      {"empty file", "", {}},
      {"CR LF ends a line", "AB\r\n", {{"AB", LF}}},
      {"no line end at all", "AB", {{"AB", LF}}},
      {"file ending without CR", "AB\r\nCD", {{"AB", LF}, {"CD", LF}}},
      {"bare CR overstrikes", "AB\rCD\r\n", {{"AB", 'C'}, {"CD", LF}}},
      {"CR CR LF", "AB\r\r\n", {{"AB", '\r'}, {"", LF}}},
      {"empty line by CR LF", "AB\r\n\r\n", {{"AB", LF}, {"", LF}}},
      {"leading LF is an empty line", "\nAB\r\n", {{"", LF}, {"AB", LF}}},
      {"bare LF inside a segment", "A\nB\r\n", {{"A\nB", LF}}},
      {"last CR with nothing after it", "AB\r", {{"AB", LF}}},
      {"lone CR", "\r", {{"", LF}}},
      {"high-bit CR and LF",
       "AB\x8d\x8a"
       "CD\x8d\x8a",
       {{"AB", LF}, {"CD", LF}}},
      {"high-bit LF without CR is a character",
       "AB\x8a"
       "CD",
       {{"AB\nCD", LF}}},
      {"LF-only lines", "AB\nCD\n", {{"AB", LF}, {"CD", LF}}},
      {"LF-only empty line", "AB\n\nCD", {{"AB", LF}, {"", LF}, {"CD", LF}}},
      {"LF-only across a block end", rep('A', 127) + "\nB\n", {{rep('A', 127), LF}, {"B", LF}}},
      {"mark after the last line", "AB\r\n" + EOFM, {{"AB", LF}}},
      {"lone mark in the final block ends the data", "AB" + EOFM + "CD\r\n", {{"AB", LF}}},
      {"a pair ends the data at its first mark", "AB" + EOFM + "CD" + EOFM + EOFM, {{"AB CD", LF}}},
      {"first pair wins over later marks", "AB" + EOFM + EOFM + "CD" + EOFM, {{"AB", LF}}},
      {"mark in an earlier block is a blank",
       rep('X', 10) + EOFM + rep('X', 115) + "\r\nY\r\n",
       {{rep('X', 10) + " " + rep('X', 115), LF}, {"Y", LF}}},
      {"segment across blocks", rep('A', 200) + "\r\n", {{rep('A', 200), LF}}},
      {"CR ends a block, LF starts the next",
       rep('A', 127) + "\r\nB\r\n",
       {{rep('A', 127), LF}, {"B", LF}}},
      {"CR ends a block, final block is the LF", rep('A', 127) + "\r\n", {{rep('A', 127), LF}}},
      {"CR ends the file on a block end", rep('A', 127) + "\r", {{rep('A', 127), LF}}},
      {"CR ends a block, final block a lone mark",
       rep('A', 127) + "\r" + EOFM,
       {{rep('A', 127), LF}}},
      {"CR ends a block, next byte in the next block",
       rep('A', 127) + "\rB\r\n",
       {{rep('A', 127), 'B'}, {"B", LF}}},
      // Our mending of a lost line: the segment that runs to a block end
      // and meets the end of the data still ends a line...
      {"segment up to the end of the data",
       "ZZ\r\n" + rep('A', 124) + EOFM,
       {{"ZZ", LF}, {rep('A', 124), LF}}},
      // ... unless it is nothing but blanks.
      {"blank segment up to the end of the data", "ZZ\r\n" + rep(' ', 124) + EOFM, {{"ZZ", LF}}},
      {"marks turned into blanks", "ZZ\r\n" + rep('\x1a', 125), {{"ZZ", LF}}},
      {"nothing but marks", rep('\x1a', 300), {}},
      // Kept as it always was: a line feed that starts a block drops the text
      // gathered without a carriage return from the block before.
      {"leading LF of a block drops the text before",
       "ZZ\r\n" + rep('A', 124) + "\nB\r\n",
       {{"ZZ", LF}, {"", LF}, {"B", LF}}},
      {"tabs stay for expand_tabs", "\tA\r\n", {{"\tA", LF}}},
  };
  return cases;
}

// Returns a value, so it can only use EXPECT macros, as the ASSERT ones need a void function. The
// guard keeps a reader that never reaches its end from hanging the test.
std::vector<Segment> read_all(ConversionState& st, bool* failed = nullptr) {
  std::vector<Segment> out;
  EXPECT_TRUE(open_input(st).ok());
  for (int guard = 0; guard < 10000; ++guard) {
    read_segment(st);
    if (st.line_end == k_end_of_data) {
      EXPECT_EQ(st.line_text, "") << "text with the end of the data";
      // Reading once more past the end must report the end again, not a leftover segment.
      read_segment(st);  // the end stays
      EXPECT_EQ(st.line_end, k_end_of_data);
      break;
    }
    out.push_back({st.line_text, st.line_end});
  }
  // Taken before close_input, so it tells how the reading itself ended.
  if (failed) *failed = st.reader.failed;
  close_input(st);
  return out;
}

// Each test gets a fresh rig, but the cases looped over inside one test share it, so every read
// has to open and close the input on the same state.
class ArtReaderTest : public ::testing::Test {
 protected:
  std::vector<Segment> read_bytes(const std::string& bytes) {
    // Going from char to uint8_t keeps the high bit: "\x8d" arrives as 141.
    rig.st->input_bytes = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    return read_all(*rig.st);
  }
  testing::Rig rig;
};

TEST_F(ArtReaderTest, SegmentsAndEndings) {
  for (const ReaderCase& c : reader_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_bytes(c.input), c.segments);
  }
}

// Five bytes with two line feeds become a text of seven, and length() already counts the added
// carriage returns.
TEST_F(ArtReaderTest, TextOfALineFeedOnlyFileHasACarriageReturnBeforeEachLineFeed) {
  const std::string bytes = "AB\n\nC";
  rig.st->input_bytes = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
  ASSERT_TRUE(open_input(*rig.st).ok());
  ArtStream& stream = *rig.st->reader.stream;
  EXPECT_TRUE(stream.lf_only());
  EXPECT_EQ(stream.length(), 7u);
  // Three bytes at a time split the text as "AB\r", "\n\r\n" and "C", so an added carriage return
  // and its line feed fall into different reads.
  std::vector<uint8_t> text(3);
  std::string all;
  for (auto got = stream.read(text); got && *got > 0; got = stream.read(text))
    all.append(text.begin(), text.begin() + static_cast<long>(*got));
  EXPECT_EQ(all, "AB\r\n\r\nC");
  close_input(*rig.st);
}

// Tab stops are 8 columns apart. "abc\t" gets 5 blanks to reach column 8, while a tab already at
// column 8 gets a full 8. No input is opened, as expand_tabs changes line_text in place.
TEST_F(ArtReaderTest, ExpandTabs) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"\t", rep(' ', 8)},
      {"abc\t", "abc" + rep(' ', 5)},
      {"abcdefg\t", "abcdefg "},
      {"abcdefgh\tx", "abcdefgh" + rep(' ', 8) + "x"},
      {"a\tb\tc", "a" + rep(' ', 7) + "b" + rep(' ', 7) + "c"},
      {"\t\t", rep(' ', 16)},
      {"no tabs", "no tabs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    rig.st->line_text = c.in;
    expand_tabs(*rig.st);
    EXPECT_EQ(rig.st->line_text, c.out);
  }
}

TEST_F(ArtReaderTest, DosFileReadsLikeTheSameBytesInMemory) {
  for (const ReaderCase& c : reader_cases()) {
    SCOPED_TRACE(c.name);
    rig.write_file("ART.TXT", c.input);
    // With no bytes in memory the input comes from input_path.
    rig.st->input_bytes.reset();
    rig.st->input_path = "C:\\ART.TXT";
    EXPECT_EQ(read_all(*rig.st), c.segments);
  }
}

TEST_F(ArtReaderTest, FileCutShortWhileReadingEndsTheDataAsAFailure) {
  const auto path = rig.write_file("ART.TXT", rep('#', 300) + "\r\n");
  rig.st->input_path = "ART.TXT";
  ASSERT_TRUE(open_input(*rig.st).ok());
  // The file shrinks from 302 bytes to 10 after it was opened and before the first segment is
  // read. The 10 bytes left must not come out as a line.
  std::filesystem::resize_file(path, 10);
  read_segment(*rig.st);
  EXPECT_EQ(rig.st->line_end, k_end_of_data);
  // The line end is the same as for a file read to its end, so only this flag tells the two apart.
  EXPECT_TRUE(rig.st->reader.failed);
  close_input(*rig.st);
}

TEST_F(ArtReaderTest, MissingDosFileCannotBeOpened) {
  rig.st->input_path = "C:\\NOSUCH.TXT";
  auto opened = open_input(*rig.st);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), InputError::cannot_open);
}

}  // namespace
}  // namespace converter
