// Paging through the help data file.
#include "converter/help_file.h"

#include <gtest/gtest.h>

#include <deque>

namespace converter {
namespace {

// Feeds the lines to a HelpReader one at a time and gathers its pages. An empty optional tells the
// reader that the file has ended.
std::vector<HelpPage> pages_of(const std::vector<std::string>& file) {
  std::deque<std::string> lines(file.begin(), file.end());
  HelpReader reader([&]() -> std::optional<std::string> {
    if (lines.empty()) return std::nullopt;
    std::string line = lines.front();
    lines.pop_front();
    return line;
  });
  std::vector<HelpPage> pages;
  while (true) {
    pages.push_back(reader.next_page());
    // The limit keeps a reader that never clears "more" from looping forever; it returns with 51
    // pages and the size checks then fail.
    if (!pages.back().more || pages.size() > 50) return pages;
  }
}

std::vector<std::string> numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("L" + std::to_string(i));
  return lines;
}

// The marker lines belong to no page, and what follows END is not delivered.
TEST(HelpReader, ScrnEndsAPageAndEndEndsTheHelp) {
  const auto pages = pages_of({"one", "two", "SCRN", "three", "END", "never"});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(pages[0].more);
  EXPECT_EQ(pages[1].lines, (std::vector<std::string>{"three"}));
  EXPECT_FALSE(pages[1].more);
}

// A marker counts only from a page's second line on. The first SCRN here ends page one; the second
// opens page two and is therefore shown as text, and only the last END stops the help.
TEST(HelpReader, TheFirstLineOfAPageIsAlwaysText) {
  const auto pages = pages_of({"END", "next", "SCRN", "SCRN", "after", "END"});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].lines, (std::vector<std::string>{"END", "next"}));
  EXPECT_EQ(pages[1].lines, (std::vector<std::string>{"SCRN", "after"}));
}

// Even an empty file gives one page, so a caller has something to show. SCRN promises another page
// without looking ahead, which is why the third case ends with a page of no lines.
TEST(HelpReader, TheEndOfTheFileEndsTheHelp) {
  struct Case {
    const char* name;
    std::vector<std::string> file;
    std::size_t pages;
    std::size_t last_lines;
  };
  const Case cases[] = {
      {"no END", {"one", "two"}, 1, 2},
      {"empty file", {}, 1, 0},
      {"nothing after SCRN", {"one", "SCRN"}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pages = pages_of(c.file);
    ASSERT_EQ(pages.size(), c.pages);
    EXPECT_EQ(pages.back().lines.size(), c.last_lines);
    EXPECT_FALSE(pages.back().more);
  }
}

// A page holds 17 lines, so 40 lines split into 17, 17 and 6.
TEST(HelpReader, ALongPageGoesOnOnTheNextPage) {
  auto file = numbered(40);
  file.push_back("END");
  const auto pages = pages_of(file);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].lines.size(), 17u);
  EXPECT_EQ(pages[0].lines.back(), "L17");
  EXPECT_TRUE(pages[0].more);
  EXPECT_EQ(pages[1].lines.front(), "L18");
  EXPECT_EQ(pages[1].lines.size(), 17u);
  EXPECT_EQ(pages[2].lines, (std::vector<std::string>{"L35", "L36", "L37", "L38", "L39", "L40"}));
}

TEST(HelpReader, AFullPageBeforeScrnNeedsNoEmptyPage) {
  auto file = numbered(17);
  file.push_back("SCRN");
  file.push_back("next");
  const auto pages = pages_of(file);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].lines.size(), 17u);
  EXPECT_EQ(pages[1].lines, (std::vector<std::string>{"next"}));
}

// The rest of a long line is dropped, not wrapped: the 80 characters take up one entry and the
// next line follows directly.
TEST(HelpReader, LongLinesAreCutAt67Characters) {
  const auto pages = pages_of({std::string(80, 'x'), std::string(67, 'y'), "END"});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].lines[0], std::string(67, 'x'));
  EXPECT_EQ(pages[0].lines[1], std::string(67, 'y'));
}

}  // namespace
}  // namespace converter
