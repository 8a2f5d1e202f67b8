// What --info and the export warnings say about a picture file, checked
// against the engine's unpacking of the same file.
#include "engine/export/picture_info.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/export/picture_export.h"
#include "tests/display/engine_rig.h"

namespace engine::test {
namespace {

using picture_export::describe_picture;

// The whole rows the engine filled from a picture of white paper: its
// bitmap is lit (255) where the data reached and dark (0) past it.
int engine_rows(const Bytes& file) {
  const auto bitmap = picture_export::unpack_picture_file(file);
  return static_cast<int>(std::count(bitmap.begin(), bitmap.end(), 255) / 72);
}

TEST(PictureInfo, DataEndRules) {
  const Bytes data = pack_rows(blank_ink());           // two bytes a row
  const Bytes half(data.begin(), data.begin() + 721);  // 360 rows and a run header
  const Bytes few(data.begin(), data.begin() + 300);
  const Bytes rows_360(data.begin(), data.begin() + 720);
  Bytes paper_runs;  // a resource fork read as 150 rows of paper
  for (int i = 0; i < 150; ++i) paper_runs.insert(paper_runs.end(), {0xB9, 0x00});
  struct Case {
    const char* name;
    Bytes file;
    bool header;
    std::size_t data_end;
    const char* reason;  // the start of data_end_reason
    bool complete;
  };
  const Bytes whole = macbinary_file(data);
  const Case cases[] = {
      {"no header", plain_file(data), false, 512 + data.size(), "no header", true},
      {"a converter file", whole, true, whole.size(), "the header's data fork ends at", true},
      {"a resource fork of 256 bytes", macbinary_file(rows_360, -1, paper_runs), true,
       640 + 720 + 300, "the header's data fork ends at", false},
      {"a fork ending at 1024", macbinary_file(few, 1024 - 128), true, 640 + few.size(),
       "the header's data fork ends at 1024, not beyond", false},
      {"a fork ending inside the file", macbinary_file(half, 512 + 600, Bytes(100, 0)), true,
       640 + 600, "the header's data fork ends at 1240, inside", false},
      {"a fork past the end", macbinary_file(half, 60000), true, 640 + half.size(),
       "the header's data fork ends at 60128, beyond", false},
      {"a padded fork", macbinary_file(half, -1, Bytes(100, 0)), true, 640 + half.size(),
       "the header's data fork ends at", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.complete) {
      EXPECT_EQ(engine_rows(c.file), 720);
    }
    const auto info = describe_picture(c.file, c.file.size());
    EXPECT_EQ(info.header, c.header);
    EXPECT_EQ(info.data_end, c.data_end);
    EXPECT_EQ(info.data_end_reason.rfind(c.reason, 0), 0u) << info.data_end_reason;
    EXPECT_EQ(info.complete, c.complete);
    EXPECT_FALSE(info.too_short);
    if (c.complete) {
      EXPECT_EQ(info.rows, 720);
      EXPECT_EQ(picture_export::incomplete_warning(info), "");
    } else {
      EXPECT_EQ(engine_rows(c.file), info.rows);
      EXPECT_NE(picture_export::incomplete_warning(info), "");
    }
  }
}

TEST(PictureInfo, ARunCutByTheFileEndCountsOnlyTheBytesThere) {
  // Two rows of white paper in literal runs, then a run that the file's end
  // cuts off: the bytes it lacks are not counted, nor rows they would fill.
  Bytes rows;
  for (int r = 0; r < 2; ++r) {
    rows.push_back(71);
    rows.insert(rows.end(), 72, 0x00);
  }
  Bytes literal_cut = rows;  // a literal run of 128 with 10 bytes there
  literal_cut.push_back(127);
  literal_cut.insert(literal_cut.end(), 10, 0x00);
  Bytes repeat_cut = rows;  // a repeat run of 128 without its byte
  repeat_cut.push_back(0x81);
  for (const Bytes& data : {literal_cut, repeat_cut}) {
    const Bytes file = plain_file(data);
    const auto info = describe_picture(file, file.size());
    EXPECT_EQ(info.data_bytes, data.size());
    EXPECT_EQ(info.rows, 2);
    EXPECT_EQ(engine_rows(file), 2);
    EXPECT_FALSE(info.complete);
    EXPECT_EQ(info.trailing_bytes, 0u);
  }
}

TEST(PictureInfo, ShortFilesAndLeftovers) {
  const Bytes data = pack_rows(sample_ink(8));
  const auto empty = describe_picture({}, 0);
  EXPECT_TRUE(empty.too_short);
  EXPECT_EQ(empty.rows, 0);
  EXPECT_NE(picture_export::incomplete_warning(empty).find("too short"), std::string::npos);

  Bytes with_tail = plain_file(data);
  with_tail.insert(with_tail.end(), 40, 0x80);
  const auto tail = describe_picture(with_tail, with_tail.size() + 1000);
  EXPECT_TRUE(tail.complete);
  EXPECT_EQ(tail.data_bytes, data.size());
  EXPECT_EQ(tail.trailing_bytes, 1040u);
  EXPECT_EQ(tail.name, "");

  const auto named = describe_picture(macbinary_file(data), 0);
  EXPECT_EQ(named.name, "ROSE.TXT");
}

}  // namespace
}  // namespace engine::test
