// The two key tables: which keys are commands, the mode and level cycles,
// and the limits of every scrolling key.
#include <gtest/gtest.h>

#include <string>

#include "tests/display/engine_rig.h"

namespace engine::test {
namespace {

using namespace layout;

// Each test starts from a freshly loaded portrait picture of 720 rows of 72 bytes. place() changes
// the stored view without drawing, so the next key sent through the rig works from that state and
// its effect can be read back with rig.view().
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.load(macbinary_file(pack_rows(sample_ink()))); }

  // Puts the active view at a position and mode directly.
  void place(int top_row, int left_offset, uint8_t mode = k_mode_normal) {
    // The whole view is read, changed and written back, so that fields not set here, such as rows,
    // row_bytes and level, keep the values the engine gave them.
    ViewState v = rig.view();
    v.top_row = static_cast<int16_t>(top_row);
    v.left_offset = static_cast<int16_t>(left_offset);
    v.mode = mode;
    rig.set_view(v);
  }

  EngineRig rig;
};

// A refused key must return k_status_not_a_command and leave picture and screen alone. 'h' and 'H'
// + 128 are in the list because neither may pass for 'H'.
TEST_F(CommandTest, KeysThatAreNotCommandsChangeNothing) {
  const std::pair<uint8_t, uint8_t> keys[] = {
      {1, 'C'},
      {1, 'a'},
      {1, 'h'},
      {1, 'z'},
      {1, 'R'},
      {1, 0},
      {1, 'H' + 128},
      {0, scan::f1},
      {0, scan::ins},
      {0, scan::del},
      {0, scan::ctrl_home},
      {0, scan::alt_d},
      {0, 0},
  };
  // Move away from the state just after a load: Smart mode with row 3 at the top.
  rig.keys("VS");
  rig.extended(scan::down);
  // The comparison leaves out the start of the buffer, because command() writes its request and
  // key cells there and the engine its status.
  const Bytes bitmap_before(rig.bitmap->bytes.begin() + 256, rig.bitmap->bytes.end());
  const auto video_before = *rig.video;
  for (auto [kind, value] : keys) {
    SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(value));
    // These marker bytes would be overwritten if the key caused a redraw.
    std::fill(rig.video->begin(), rig.video->begin() + 10, uint8_t{0x42});
    EXPECT_EQ(rig.command(kind, value), k_status_not_a_command);
    EXPECT_TRUE(
        std::equal(bitmap_before.begin(), bitmap_before.end(), rig.bitmap->bytes.begin() + 256));
    EXPECT_EQ((*rig.video)[0], 0x42) << "nothing drawn";
    std::copy(video_before.begin(), video_before.begin() + 10, rig.video->begin());
  }
  EXPECT_EQ(rig.key('D'), k_status_done);
}

// Kind 0 looks the value up among the extended keys, and other kinds look it up among the
// characters. Byte 72 is both the scan code of Up and the letter 'H', so only the kind can tell a
// scroll from a mode change.
TEST_F(CommandTest, KeyKindDecidesTheTable) {
  EXPECT_EQ(rig.extended(scan::up), k_status_done);
  EXPECT_EQ(rig.view().mode, k_mode_normal);
  EXPECT_EQ(rig.key(scan::up), k_status_done);  // the same byte as a character: "H"
  EXPECT_EQ(rig.view().mode, k_mode_enhanced_wide);
  EXPECT_EQ(rig.command(7, 'N'), k_status_done);  // any non-zero kind is a character
  EXPECT_EQ(rig.view().mode, k_mode_normal);
}

// A string of keys sent from normal mode at level 0, with the mode and level it must end in.
struct ModeCase {
  const char* keys;
  uint8_t mode;
  uint8_t level;
};

// S and P enter their mode at level 0, and each repeat adds one until level 4 goes back to 0.
// Other mode keys leave the level as it is. In "SSSVS" the level goes 0, 1, 2, stays 2 through V,
// then returns to 0 because S enters Smart mode anew.
TEST_F(CommandTest, ModeKeysToggleAndCycle) {
  const ModeCase cases[] = {
      {"H", k_mode_enhanced_wide, 0},  {"HH", k_mode_normal, 0},
      {"T", k_mode_original_wide, 0},  {"TT", k_mode_normal, 0},
      {"V", k_mode_half_vertical, 0},  {"VV", k_mode_normal, 0},
      {"HT", k_mode_original_wide, 0}, {"TH", k_mode_enhanced_wide, 0},
      {"VN", k_mode_normal, 0},        {"N", k_mode_normal, 0},
      {"S", k_mode_smart, 0},          {"SS", k_mode_smart, 1},
      {"SSSSS", k_mode_smart, 4},      {"SSSSSS", k_mode_smart, 0},
      {"P", k_mode_colour, 0},         {"PPPPP", k_mode_colour, 4},
      {"PPPPPP", k_mode_colour, 0},    {"SSP", k_mode_colour, 0},
      {"PPPS", k_mode_smart, 0},       {"SSSV", k_mode_half_vertical, 2},
      {"SSSVS", k_mode_smart, 0},      {"SSD", k_mode_smart, 1},
      {"PPN", k_mode_normal, 1},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.keys);
    rig.keys("N");
    // N does not clear the level ("PPN" ends at 1), so it is cleared by hand to keep each case
    // independent of the one before.
    ViewState v = rig.view();
    v.level = 0;
    rig.set_view(v);
    rig.keys(c.keys);
    EXPECT_EQ(rig.view().mode, c.mode);
    EXPECT_EQ(rig.view().level, c.level);
  }
}

// The stored mode itself is replaced, not just the way it is drawn: after mode 9, H toggles as if
// from normal and ends in enhanced double-wide.
TEST_F(CommandTest, UnknownModeIsDrawnAsNormal) {
  place(1, 0, 4);  // between the known modes
  EXPECT_EQ(rig.key('D'), k_status_done);
  EXPECT_EQ(rig.view().mode, k_mode_normal);
  place(1, 0, 9);  // beyond them
  rig.key('H');
  EXPECT_EQ(rig.view().mode, k_mode_enhanced_wide);
}

// One key press from a given position. The sideways tests reuse the type, and there top_row and
// expected hold left offsets in bytes.
struct ScrollCase {
  const char* name;
  uint8_t mode;
  int top_row;
  uint8_t scan_code;
  int expected;
};

// Arrows move 2 rows and page keys 20. Going up stops at row 1. A downward step that would pass
// row 720 goes to the End position instead, which can lie above the start: 719 + 2 = 721 gives
// 521. End puts the last row on the last of 200 lines, 720 - 200 + 1 = 521; modes that show 400
// rows use 720 - 400 + 1 = 321.
TEST_F(CommandTest, VerticalKeysKeepTheViewInThePicture) {
  const ScrollCase cases[] = {
      {"Up from 1 stays", k_mode_normal, 1, scan::up, 1},
      {"Up", k_mode_normal, 101, scan::up, 99},
      {"PgUp near the top", k_mode_normal, 11, scan::page_up, 1},
      {"PgUp", k_mode_half_vertical, 101, scan::page_up, 81},
      {"Down", k_mode_normal, 1, scan::down, 3},
      {"Down to rows - 1", k_mode_normal, 717, scan::down, 719},
      {"Down past the end is End", k_mode_normal, 719, scan::down, 521},
      {"Down past the end in half mode", k_mode_smart, 719, scan::down, 321},
      {"PgDn", k_mode_normal, 1, scan::page_down, 21},
      {"PgDn to 719", k_mode_normal, 699, scan::page_down, 719},
      {"PgDn near the bottom, normal", k_mode_normal, 701, scan::page_down, 521},
      {"PgDn near the bottom, half-vertical", k_mode_half_vertical, 701, scan::page_down, 321},
      {"PgDn near the bottom, Smart", k_mode_smart, 701, scan::page_down, 321},
      {"PgDn near the bottom, colorization", k_mode_colour, 711, scan::page_down, 321},
      {"PgDn near the bottom, double-wide", k_mode_original_wide, 711, scan::page_down, 521},
      {"Home", k_mode_half_vertical, 601, scan::home, 1},
      {"End, normal", k_mode_normal, 1, scan::end, 521},
      {"End, enhanced double-wide", k_mode_enhanced_wide, 1, scan::end, 521},
      {"End, half-vertical", k_mode_half_vertical, 1, scan::end, 321},
      {"End, from below the last screen", k_mode_normal, 719, scan::end, 521},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    place(c.top_row, 0, c.mode);
    EXPECT_EQ(rig.extended(c.scan_code), k_status_done);
    EXPECT_EQ(rig.view().top_row, c.expected);
  }
}

// Left and Right move 2 bytes and wrap within the 72-byte row, so 70 + 2 gives 0 and 0 - 2 gives
// 70. Ctrl-Right goes to row bytes less the bytes on screen: 72 - 72 = 0 in normal mode, 72 - 40 =
// 32 in the double-wide modes.
TEST_F(CommandTest, HorizontalKeysWrapAroundTheRow) {
  const ScrollCase cases[] = {
      {"Right", k_mode_normal, 0, scan::right, 2},
      {"Right from 70 wraps to 0", k_mode_normal, 70, scan::right, 0},
      {"Left from 0 wraps to 70", k_mode_normal, 0, scan::left, 70},
      {"Left", k_mode_normal, 34, scan::left, 32},
      {"Ctrl-Left", k_mode_original_wide, 34, scan::ctrl_left, 0},
      {"Ctrl-Right, normal: the whole row", k_mode_normal, 10, scan::ctrl_right, 0},
      {"Ctrl-Right, original double-wide: right half", k_mode_original_wide, 0, scan::ctrl_right,
       32},
      {"Ctrl-Right, enhanced double-wide", k_mode_enhanced_wide, 0, scan::ctrl_right, 32},
      {"Ctrl-Right, Smart", k_mode_smart, 8, scan::ctrl_right, 0},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    place(1, c.top_row, c.mode);
    EXPECT_EQ(rig.extended(c.scan_code), k_status_done);
    EXPECT_EQ(rig.view().left_offset, c.expected);
  }
}

// The same rules with 576 rows of 90 bytes: End is 576 - 200 + 1 = 377, or 177 at half height.
// Ctrl-Right gives 90 - 80 = 10, or 90 - 40 = 50 when double-wide.
TEST_F(CommandTest, LandscapeLimits) {
  rig.key('L');
  const ScrollCase cases[] = {
      {"End", k_mode_normal, 1, scan::end, 377},
      {"End, half", k_mode_half_vertical, 1, scan::end, 177},
      {"PgDn past the end", k_mode_normal, 570, scan::page_down, 377},
      {"Down to rows - 1", k_mode_normal, 573, scan::down, 575},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    place(c.top_row, 0, c.mode);
    rig.extended(c.scan_code);
    EXPECT_EQ(rig.view().top_row, c.expected);
  }
  const ScrollCase sideways[] = {
      {"Left from 0 wraps to 88", k_mode_normal, 0, scan::left, 88},
      {"Right from 88 wraps", k_mode_normal, 88, scan::right, 0},
      {"Ctrl-Right, normal", k_mode_normal, 0, scan::ctrl_right, 10},
      {"Ctrl-Right, wide", k_mode_enhanced_wide, 0, scan::ctrl_right, 50},
  };
  for (const ScrollCase& c : sideways) {
    SCOPED_TRACE(c.name);
    place(1, c.top_row, c.mode);
    rig.extended(c.scan_code);
    EXPECT_EQ(rig.view().left_offset, c.expected);
  }
}

TEST(CommandWithoutPicture, IsRefusedLikeAnUnknownKey) {
  // Callers never send a command before the first load; the engine finds
  // no picture in the buffers then and changes and draws nothing.
  EngineRig rig;
  // The fill is neither dark nor fully lit, so even clearing the screen would be noticed.
  std::fill(rig.video->begin(), rig.video->end(), uint8_t{0x42});
  for (uint8_t key : {'D', 'T', 'I', 'M', 'L', 'Z'}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(rig.key(key), k_status_not_a_command);
  }
  EXPECT_EQ(rig.extended(scan::right), k_status_not_a_command);
  EXPECT_TRUE(
      std::all_of(rig.video->begin(), rig.video->end(), [](uint8_t b) { return b == 0x42; }));
  // The first 7 bytes are left out because they take in the cells that command() fills. The rest
  // must still be zero, as the rig created it.
  EXPECT_TRUE(std::all_of(rig.bitmap->bytes.begin() + 7, rig.bitmap->bytes.end(),
                          [](uint8_t b) { return b == 0; }));
}

// Each case spoils one byte of an otherwise valid state. The words are stored low byte first, so
// offset + 1 is the high byte: 0x7F there puts top_row far beyond 720, and 0x80 makes left_offset
// negative. Level 9 lies outside 0 to 4.
TEST(CommandWithoutPicture, DamagedViewStateIsRefused) {
  struct Damage {
    const char* name;
    std::size_t offset;
    uint8_t value;
  } damages[] = {
      {"row_bytes", k_view + k_field_row_bytes, 200},
      {"rows", k_view + k_field_rows, 0xFF},
      {"top_row beyond rows", k_view + k_field_top_row + 1, 0x7F},
      {"negative left_offset", k_view + k_field_left_offset + 1, 0x80},
      {"level", k_view + k_field_level, 9},
      {"landscape shown but not built", k_landscape_shown, 1},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    // A new rig for each case keeps one damaged byte from causing the refusal of the next.
    EngineRig rig;
    rig.load(plain_file({}));
    (*rig.bitmap)[d.offset] = d.value;
    EXPECT_EQ(rig.key('T'), k_status_not_a_command);
  }
}

}  // namespace
}  // namespace engine::test
