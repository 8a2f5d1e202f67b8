// The fixed texts of the menu screen, the option areas and the information
// screen: widths that keep them inside their boxes, and the values shown.
#include <gtest/gtest.h>

#include "converter/info_screen.h"
#include "converter/menu_screen.h"
#include "converter/options_area.h"
#include "engine/backends/backend_factory.h"

namespace converter {
namespace {

TEST(MenuLayout, RowsFillTheirBoxesExactly) {
  for (const std::string& row : menu_top_rows()) EXPECT_EQ(row.size(), 80u) << row;
  // The last of these rows is one cell shorter than the others, so the loop stops before it and
  // the line after the loop checks it by itself.
  const auto& right = menu_right_rows();
  for (std::size_t i = 0; i + 1 < right.size(); ++i) EXPECT_EQ(right[i].size(), 13u) << right[i];
  // Row 24 stops short of its corner, which goes into video memory.
  EXPECT_EQ(right.back().size(), 12u);
}

TEST(OptionTexts, ValuesAndColours) {
  struct Case {
    int contrast;
    const char* text;
    int colour;
  };
  // The escape \x0F is a single character that ends before L, which is no hex digit, so the last
  // text has 1 + 1 + 1 + 7 + 1 = 11 characters.
  const Case cases[] = {
      {0, "  s o f t  ", 10}, {1, "   Normal  ", 9},     {2, "  ENHANCED ", 13},
      {3, "  *CRISPY* ", 6},  {4, " S\x0FLARIZED ", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contrast);
    EXPECT_EQ(contrast_text(c.contrast).text, c.text);
    EXPECT_EQ(contrast_text(c.contrast).colour, c.colour);
    // An option value fills 11 cells from column 69, that is columns 69 to 79.
    EXPECT_EQ(contrast_text(c.contrast).text.size(), 11u);
  }
  EXPECT_EQ(sizing_text(Sizing::squeezed).text, "  squeezed ");
  EXPECT_EQ(sizing_text(Sizing::squeezed).colour, 6);
  EXPECT_EQ(sizing_text(Sizing::normal).text, "   NORMAL  ");
  EXPECT_EQ(sizing_text(Sizing::normal).colour, 13);
}

class InfoScreen : public ::testing::Test {
 protected:
  InfoScreen() : pf_(options(), platform::make_headless_backend(), {}), st_(pf_) {}
  // Static, because the constructor calls it before any member exists.
  static platform::Options options() {
    platform::Options o;
    o.display = platform::DisplayKind::headless;
    return o;
  }
  // Must stay declared before st_, which is built from it: members are initialised in the order of
  // their declaration.
  platform::Platform pf_;
  State st_;
};

TEST_F(InfoScreen, NumbersStandBetweenBlanksAndTheRequestIsNamed) {
  st_.picture_lines = 57;
  st_.picture_columns = 80;
  st_.OPTN = Optn::preview;
  auto lines = info_lines(st_);
  ASSERT_EQ(lines.size(), 15u);  // rows 8 to 22 of the message area
  EXPECT_EQ(lines[1], " Picture has  57  lines and  80  columns.");
  EXPECT_EQ(lines[3], " Screen capacity is about  66  lines vertically.");
  EXPECT_EQ(lines[4], " Squeezed capacity, about  99  lines vertically.");
  EXPECT_EQ(lines[9], " At this time, you will just be previewing the Picture");
  EXPECT_EQ(lines[14], " Press RETURN when ready to go on.");
  st_.OPTN = Optn::conversion;
  // The wording depends on OPTN, so the lines are built again after the change; the width check
  // below sees only this conversion text.
  lines = info_lines(st_);
  EXPECT_EQ(lines[10], " file named in the F2 area to a Paintex named in the F3 area.");
  for (const auto& line : lines) EXPECT_LE(line.size(), 67u) << line;
}

TEST_F(InfoScreen, ShownInTheMessageAreaInTheInformationColour) {
  st_.blank67.assign(67, ' ');
  st_.picture_lines = 3;
  st_.picture_columns = 12;
  st_.OPTN = Optn::conversion;
  platform::Video& video = pf_.video();
  // Black on cyan, the colour that must be back once the screen is shown.
  video.set_colours(0, 3);
  video.clear_screen();
  show_info_screen(st_);
  // lines[1] lands on row 8 + 1 = 9, and its leading blank takes column 1, so the P is in column
  // 2.
  EXPECT_EQ(video.char_at(9, 2), 'P');
  // Background 3 in the high four bits and foreground 10 in the low four: 3 * 16 + 10 = 0x3A.
  EXPECT_EQ(video.attribute_at(9, 2), 0x3A);  // light green on cyan
  // The row just below the last of the 15 lines, which is on row 22.
  EXPECT_EQ(video.cursor_row(), 23);
  EXPECT_EQ(video.foreground(), 0);  // back to the menu colour
}

}  // namespace
}  // namespace converter
