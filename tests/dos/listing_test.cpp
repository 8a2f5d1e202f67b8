// The listing form, read back from the text screen cell by cell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "dos_rig.h"
#include "engine/platform/video_listing.h"

namespace dos::testing {
namespace {

constexpr int k_first_row = 4;

class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    video.set_text_mode();
    video.locate(k_first_row, 1);
  }
  // Row r of the text screen, all 80 characters.
  std::string row(int r) const {
    std::string text;
    for (int c = 1; c <= platform::k_text_columns; ++c)
      text += static_cast<char>(video.char_at(r, c));
    return text;
  }
  static std::string padded(std::string text) {
    text.resize(platform::k_text_columns, ' ');
    return text;
  }
  // Checks rows from the first on: the given lines, then the free-space
  // line with its number masked, then the cursor at the start of the next.
  void expect_listing(const std::vector<std::string>& lines) {
    int r = k_first_row;
    for (const std::string& line : lines) EXPECT_EQ(row(r++), padded(line)) << "row " << r - 1;
    EXPECT_TRUE(std::regex_match(row(r), std::regex("[0-9]+ Bytes free *"))) << row(r);
    EXPECT_EQ(video.cursor_row(), r + 1);
    EXPECT_EQ(video.cursor_column(), 1);
  }
  DosRig rig;
  platform::Video video;
  platform::VideoTextSink sink{video};
};

TEST_F(ListingTest, RootListingByteForByte) {
  for (const char* name : {"PIC.MAC", "README", "b.txt", "Long Name.mac"})
    put_file(rig.path(name), "");
  fs::create_directory(rig.path("SUB"));
  ASSERT_TRUE(rig.dos->list("*.*", sink));
  expect_listing({
      "C:\\",
      "B       .TXT      LONGNA~1.MAC      PIC     .MAC      README  .         ",
      "SUB     .   <DIR> ",
  });
}

TEST_F(ListingTest, SubdirectoryListsDotEntriesFirst) {
  fs::create_directories(rig.path("SUB/INNER"));
  put_file(rig.path("SUB/X.MAC"), "");
  put_file(rig.path("SUB/!FIRST"), "");
  ASSERT_TRUE(rig.dos->change_directory("SUB"));
  ASSERT_TRUE(rig.dos->list("*.*", sink));
  expect_listing({
      "C:\\SUB",
      ".       .   <DIR> ..      .   <DIR> !FIRST  .         INNER   .   <DIR> ",
      "X       .MAC      ",
  });
}

TEST_F(ListingTest, PatternPicksEntriesAndCellsWrapBeforeColumn80) {
  for (int i = 1; i <= 9; ++i) put_file(rig.path("P" + std::to_string(i) + ".MAC"), "");
  put_file(rig.path("OTHER.TXT"), "");
  fs::create_directories(rig.path("A/B"));
  ASSERT_TRUE(rig.dos->change_directory("A\\B"));
  ASSERT_TRUE(rig.dos->list("\\*.MAC", sink));
  // The directory line is the current directory, not the one listed.
  expect_listing({
      "C:\\A\\B",
      "P1      .MAC      P2      .MAC      P3      .MAC      P4      .MAC      ",
      "P5      .MAC      P6      .MAC      P7      .MAC      P8      .MAC      ",
      "P9      .MAC      ",
  });
}

TEST_F(ListingTest, NothingMatchingFailsAfterTheDirectoryLine) {
  put_file(rig.path("PIC.MAC"), "");
  auto listed = rig.dos->list("*.XYZ", sink);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), Error::no_match);
  EXPECT_EQ(row(k_first_row), padded("C:\\"));
  EXPECT_EQ(row(k_first_row + 1), padded(""));
  EXPECT_EQ(video.cursor_row(), k_first_row + 1);
  EXPECT_EQ(video.cursor_column(), 1);
}

TEST_F(ListingTest, FailuresOfTheFolderOrDrive) {
  fs::create_directory(rig.path("GONE"));
  ASSERT_TRUE(rig.dos->change_directory("GONE"));
  fs::remove(rig.path("GONE"));
  auto gone = rig.dos->list("*.*", sink);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), Error::path_not_found);
  EXPECT_EQ(row(k_first_row), padded("C:\\GONE"));

  video.locate(10, 1);
  auto missing = rig.dos->list("\\NOPE\\*.*", sink);
  EXPECT_EQ(missing.error(), Error::path_not_found);

  // A drive that does not exist fails before anything is written.
  video.locate(12, 1);
  auto drive = rig.dos->list("D:*.*", sink);
  EXPECT_EQ(drive.error(), Error::invalid_drive);
  EXPECT_EQ(row(12), padded(""));
  EXPECT_EQ(video.cursor_row(), 12);
}

TEST_F(ListingTest, UnreadableFolderFailsLikeAMissingOne) {
  fs::create_directory(rig.path("LOCKED"));
  put_file(rig.path("LOCKED/X.MAC"), "");
  fs::permissions(rig.path("LOCKED"), fs::perms::owner_exec);
  // Permissions do not hold for root: the listing runs as nobody then.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(3);
        if (!rig.dos->change_directory("LOCKED")) std::_Exit(4);
        auto listed = rig.dos->list("*.*", sink);
        std::_Exit(!listed && listed.error() == Error::path_not_found ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  fs::permissions(rig.path("LOCKED"), fs::perms::owner_all);
}

}  // namespace
}  // namespace dos::testing
