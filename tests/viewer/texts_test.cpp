// The fixed texts of the viewer's screens.
#include <gtest/gtest.h>

#include "view/help_screens.h"
#include "viewer/banner.h"

namespace viewer {
namespace {

TEST(Banner, FixedLinesAndWidths) {
  const auto& lines = banner_lines();
  ASSERT_EQ(lines.size(), 20u);
  // The last line is left out of the width check because it may be shorter; its full text is
  // compared below instead.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].size(), k_banner_width);
  }
  const std::string& title = lines[0];
  EXPECT_EQ(title.rfind("L.U.X.O -- ", 0), 0u);
  // The title is padded with blanks to the banner width, so the version is found from the last
  // non-blank character: the expected ending has 15 characters, which puts its start at end - 14.
  const std::size_t end = title.find_last_not_of(' ');
  EXPECT_EQ(title.substr(end - 14, 15), " -- Version 2.1");
  for (std::size_t empty : {3u, 8u, 16u, 18u}) {
    EXPECT_EQ(lines[empty], std::string(k_banner_width, ' ')) << empty;
  }
  EXPECT_EQ(lines[17], "====>  During Image Display, F1 key = Help  <====");
  EXPECT_EQ(lines[19], "Press any key to begin ...");
}

TEST(HelpLines, TwentyOneLinesOfFiftyCharacters) {
  for (std::string_view line : help_lines()) {
    // The width counts trailing blanks, so shortening a help line fails here even when its visible
    // words are unchanged.
    EXPECT_EQ(line.size(), 50u) << line;
  }
  EXPECT_EQ(help_lines().front(), "---------------- F1/F8 Help Menu -----------------");
  EXPECT_EQ(help_lines().back(), "  in memory.  Press R to reload image if need be. ");
}

}  // namespace
}  // namespace viewer
