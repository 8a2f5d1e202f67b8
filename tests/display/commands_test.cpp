// The two key tables: which keys are commands, the mode and level cycles,
// and the limits of every scrolling key.
#include <gtest/gtest.h>

#include <string>

#include "tests/display/engine_rig.h"

namespace engine::test {
namespace {

using namespace layout;

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override { rig.load(macbinary_file(pack_rows(sample_ink()))); }

  // Puts the active view at a position and mode directly.
  void place(int top_row, int left_offset, uint8_t mode = k_mode_normal) {
    ViewState v = rig.view();
    v.top_row = static_cast<int16_t>(top_row);
    v.left_offset = static_cast<int16_t>(left_offset);
    v.mode = mode;
    rig.set_view(v);
  }

  EngineRig rig;
};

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
  rig.keys("VS");
  rig.extended(scan::down);
  const Bytes bitmap_before(rig.bitmap->bytes.begin() + 256, rig.bitmap->bytes.end());
  const auto video_before = *rig.video;
  for (auto [kind, value] : keys) {
    SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(value));
    std::fill(rig.video->begin(), rig.video->begin() + 10, uint8_t{0x42});
    EXPECT_EQ(rig.command(kind, value), k_status_not_a_command);
    EXPECT_TRUE(
        std::equal(bitmap_before.begin(), bitmap_before.end(), rig.bitmap->bytes.begin() + 256));
    EXPECT_EQ((*rig.video)[0], 0x42) << "nothing drawn";
    std::copy(video_before.begin(), video_before.begin() + 10, rig.video->begin());
  }
  EXPECT_EQ(rig.key('D'), k_status_done);
}

TEST_F(CommandTest, KeyKindDecidesTheTable) {
  EXPECT_EQ(rig.extended(scan::up), k_status_done);
  EXPECT_EQ(rig.view().mode, k_mode_normal);
  EXPECT_EQ(rig.key(scan::up), k_status_done);  // the same byte as a character: "H"
  EXPECT_EQ(rig.view().mode, k_mode_enhanced_wide);
  EXPECT_EQ(rig.command(7, 'N'), k_status_done);  // any non-zero kind is a character
  EXPECT_EQ(rig.view().mode, k_mode_normal);
}

struct ModeCase {
  const char* keys;
  uint8_t mode;
  uint8_t level;
};

TEST_F(CommandTest, ModeKeysToggleAndCycle) {
  const ModeCase cases[] = {
      {"H", 1, 0},     {"HH", 0, 0},     {"T", 5, 0},     {"TT", 0, 0},     {"V", 2, 0},
      {"VV", 0, 0},    {"HT", 5, 0},     {"TH", 1, 0},    {"VN", 0, 0},     {"N", 0, 0},
      {"S", 3, 0},     {"SS", 3, 1},     {"SSSSS", 3, 4}, {"SSSSSS", 3, 0}, {"P", 6, 0},
      {"PPPPP", 6, 4}, {"PPPPPP", 6, 0}, {"SSP", 6, 0},   {"PPPS", 3, 0},   {"SSSV", 2, 2},
      {"SSSVS", 3, 0}, {"SSD", 3, 1},    {"PPN", 0, 1},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.keys);
    rig.keys("N");
    ViewState v = rig.view();
    v.level = 0;
    rig.set_view(v);
    rig.keys(c.keys);
    EXPECT_EQ(rig.view().mode, c.mode);
    EXPECT_EQ(rig.view().level, c.level);
  }
}

TEST_F(CommandTest, UnknownModeIsDrawnAsNormal) {
  place(1, 0, 4);
  EXPECT_EQ(rig.key('D'), k_status_done);
  EXPECT_EQ(rig.view().mode, k_mode_normal);
  place(1, 0, 9);
  rig.key('H');
  EXPECT_EQ(rig.view().mode, k_mode_enhanced_wide);
}

struct ScrollCase {
  const char* name;
  uint8_t mode;
  int top_row;
  uint8_t scan_code;
  int expected;
};

TEST_F(CommandTest, VerticalKeysKeepTheViewInThePicture) {
  const ScrollCase cases[] = {
      {"Up from 1 stays", 0, 1, scan::up, 1},
      {"Up", 0, 101, scan::up, 99},
      {"PgUp near the top", 0, 11, scan::page_up, 1},
      {"PgUp", 2, 101, scan::page_up, 81},
      {"Down", 0, 1, scan::down, 3},
      {"Down to rows - 1", 0, 717, scan::down, 719},
      {"Down past the end is End", 0, 719, scan::down, 521},
      {"Down past the end in half mode", 3, 719, scan::down, 321},
      {"PgDn", 0, 1, scan::page_down, 21},
      {"PgDn to 719", 0, 699, scan::page_down, 719},
      {"PgDn near the bottom, normal", 0, 701, scan::page_down, 521},
      {"PgDn near the bottom, half-vertical", 2, 701, scan::page_down, 321},
      {"PgDn near the bottom, Smart", 3, 701, scan::page_down, 321},
      {"PgDn near the bottom, colorization", 6, 711, scan::page_down, 321},
      {"PgDn near the bottom, double-wide", 5, 711, scan::page_down, 521},
      {"Home", 2, 601, scan::home, 1},
      {"End, normal", 0, 1, scan::end, 521},
      {"End, enhanced double-wide", 1, 1, scan::end, 521},
      {"End, half-vertical", 2, 1, scan::end, 321},
      {"End, from below the last screen", 0, 719, scan::end, 521},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    place(c.top_row, 0, c.mode);
    EXPECT_EQ(rig.extended(c.scan_code), k_status_done);
    EXPECT_EQ(rig.view().top_row, c.expected);
  }
}

TEST_F(CommandTest, HorizontalKeysWrapAroundTheRow) {
  const ScrollCase cases[] = {
      {"Right", 0, 0, scan::right, 2},
      {"Right from 70 wraps to 0", 0, 70, scan::right, 0},
      {"Left from 0 wraps to 70", 0, 0, scan::left, 70},
      {"Left", 0, 34, scan::left, 32},
      {"Ctrl-Left", 5, 34, scan::ctrl_left, 0},
      {"Ctrl-Right, normal: the whole row", 0, 10, scan::ctrl_right, 0},
      {"Ctrl-Right, original double-wide: the right half", 5, 0, scan::ctrl_right, 32},
      {"Ctrl-Right, enhanced double-wide", 1, 0, scan::ctrl_right, 32},
      {"Ctrl-Right, Smart", 3, 8, scan::ctrl_right, 0},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    place(1, c.top_row, c.mode);
    EXPECT_EQ(rig.extended(c.scan_code), k_status_done);
    EXPECT_EQ(rig.view().left_offset, c.expected);
  }
}

TEST_F(CommandTest, LandscapeLimits) {
  rig.key('L');
  const ScrollCase cases[] = {
      {"End", 0, 1, scan::end, 377},
      {"End, half", 2, 1, scan::end, 177},
      {"PgDn past the end", 0, 570, scan::page_down, 377},
      {"Down to rows - 1", 0, 573, scan::down, 575},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    place(c.top_row, 0, c.mode);
    rig.extended(c.scan_code);
    EXPECT_EQ(rig.view().top_row, c.expected);
  }
  const ScrollCase sideways[] = {
      {"Left from 0 wraps to 88", 0, 0, scan::left, 88},
      {"Right from 88 wraps", 0, 88, scan::right, 0},
      {"Ctrl-Right, normal", 0, 0, scan::ctrl_right, 10},
      {"Ctrl-Right, wide", 1, 0, scan::ctrl_right, 50},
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
  std::fill(rig.video->begin(), rig.video->end(), uint8_t{0x42});
  for (uint8_t key : {'D', 'T', 'I', 'M', 'L', 'Z'}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(rig.key(key), k_status_not_a_command);
  }
  EXPECT_EQ(rig.extended(scan::right), k_status_not_a_command);
  EXPECT_TRUE(
      std::all_of(rig.video->begin(), rig.video->end(), [](uint8_t b) { return b == 0x42; }));
  EXPECT_TRUE(std::all_of(rig.bitmap->bytes.begin() + 7, rig.bitmap->bytes.end(),
                          [](uint8_t b) { return b == 0; }));
}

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
    EngineRig rig;
    rig.load(plain_file({}));
    (*rig.bitmap)[d.offset] = d.value;
    EXPECT_EQ(rig.key('T'), k_status_not_a_command);
  }
}

}  // namespace
}  // namespace engine::test
