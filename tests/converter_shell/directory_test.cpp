// The directory rules of the F1 field: splitting a directory and pattern,
// and fitting a listing into the message area.
#include "converter/directory.h"

#include <gtest/gtest.h>

namespace converter {
namespace {

TEST(SplitSpec, DirectoryAndPattern) {
  struct Case {
    const char* spec;
    const char* dir_part;
    const char* pattern;
  };
  const Case cases[] = {
      {"\\*.*", "", "*.*"},
      {"\\ART\\*.TXT", "\\ART", "*.TXT"},
      {"\\ART", "\\ART", "*.*"},       // no period: a directory
      {"\\ART\\", "\\ART", "*.*"},     // ends in a backslash
      {"\\", "", "*.*"},               // the root
      {"\\A.B\\SUB", "\\A.B", "SUB"},  // a period anywhere makes a pattern
      {"\\ART\\PIC.PIC", "\\ART", "PIC.PIC"},
      {"", "", "*.*"},             // the start path of a root directory
      {"FOO.BAR", "", "FOO.BAR"},  // no backslash: all pattern
      {"PICS", "PICS", "*.*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    const SpecParts parts = split_spec(c.spec);
    EXPECT_EQ(parts.dir_part, c.dir_part);
    EXPECT_EQ(parts.file_pattern, c.pattern);
  }
}

// A listing as the DOS layer writes it on an 80-column screen: cells of 18
// characters, four to a row.
std::vector<std::string> screen_listing(int entries, bool with_directory_line = true) {
  std::vector<std::string> rows;
  if (with_directory_line) rows.push_back("C:\\ART");
  std::string row;
  for (int i = 0; i < entries; ++i) {
    std::string name = "F" + std::to_string(i);
    name.resize(8, ' ');
    row += name + ".TXT              ";
    row.resize(18 * (i % 4 + 1), ' ');
    if (i % 4 == 3 || i == entries - 1) {
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(row);
      row.clear();
    }
  }
  rows.push_back("12345 Bytes free");
  if (rows.size() < 25) rows.resize(25);
  return rows;
}

TEST(FitListing, CellsThreeToARowInsideTheMessageArea) {
  const auto lines = fit_listing(screen_listing(7), "C:\\ART");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "C:\\ART");
  EXPECT_EQ(lines[1], "F0      .TXT      F1      .TXT      F2      .TXT");
  EXPECT_EQ(lines[3], "F6      .TXT");
  EXPECT_EQ(lines[4], "12345 Bytes free");
  for (const auto& line : lines) EXPECT_LE(line.size(), 67u);
}

TEST(FitListing, ALongListingStopsAtTheAreaWithANote) {
  struct Case {
    int entries;
    bool fits;
  };
  for (const Case c : {Case{45, true}, Case{46, false}, Case{80, false}}) {
    SCOPED_TRACE(c.entries);
    const auto lines = fit_listing(screen_listing(c.entries), "C:\\ART");
    EXPECT_LE(lines.size(), 17u);
    EXPECT_EQ(lines.front(), "C:\\ART");
    EXPECT_EQ(lines.back(), "12345 Bytes free");
    const bool noted = lines[lines.size() - 2].find("more entries") != std::string::npos;
    EXPECT_EQ(noted, !c.fits);
    if (!c.fits) {
      EXPECT_EQ(lines.size(), 17u);
    }
  }
}

TEST(FitListing, AScrolledListingTakesTheDirectoryFromTheDrive) {
  // The screen scrolled: the directory line and the first cells are gone.
  auto rows = screen_listing(100);  // 27 rows
  rows.erase(rows.begin(), rows.begin() + 2);
  const auto lines = fit_listing(rows, "C:\\BIG");
  EXPECT_EQ(lines.front(), "C:\\BIG");
  EXPECT_NE(lines[lines.size() - 2].find("more entries"), std::string::npos);
  EXPECT_EQ(lines.size(), 17u);
}

}  // namespace
}  // namespace converter
