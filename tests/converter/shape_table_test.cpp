/*
 * Checks the table that gives each of the 128 character codes a left and a right ink mask of four
 * bits. A copy written out here, with the left mask in the high digit and the right mask in the
 * low one, is compared with the table once before an explicit build and once after it. Other tests
 * check the form of the text records, that a second build changes nothing, and some characters by
 * name. Except for the first, the tests go through a fixture that builds the table before each of
 * them.
 */
#include "converter/render/shape_table.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <string>

namespace converter::render {
namespace {

// The table as two hexadecimal digits a code: left mask, right mask.
constexpr std::array<uint8_t, 128> k_masks = {
    0x00, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0xAA, 0x42, 0xFF, 0x6E, 0x66, 0x3E, 0xF4, 0x66,
    0xF6, 0x4F, 0xBD, 0xEE, 0xCF, 0xFF, 0x33, 0xBD, 0x6D, 0xB6, 0x6C, 0xE4, 0xE2, 0xE7, 0x6E, 0x76,
    0x00, 0x2F, 0x88, 0xFF, 0xFA, 0xBD, 0xE7, 0x80, 0x6B, 0xD6, 0x66, 0x42, 0x10, 0x22, 0x20, 0x3C,
    0x3C, 0xA5, 0xBE, 0xBE, 0x4F, 0x7E, 0x6E, 0x4F, 0x5A, 0x4F, 0xA0, 0x28, 0x79, 0x66, 0xF1, 0xBC,
    0x7E, 0x7E, 0xFF, 0xF9, 0xDF, 0xFD, 0xFC, 0xFB, 0x6B, 0xA5, 0x1F, 0xFA, 0xD2, 0xFF, 0x7E, 0x7E,
    0xFC, 0x6F, 0xFF, 0xF6, 0xBD, 0xE7, 0xA5, 0xFF, 0x6B, 0x9E, 0xBD, 0xF9, 0xC3, 0x9F, 0x48, 0x22,
    0x80, 0x66, 0xE6, 0x66, 0x6E, 0x66, 0x7C, 0x77, 0xE6, 0x6C, 0x3E, 0xE6, 0xF0, 0x7E, 0x66, 0x2E,
    0x74, 0x67, 0x64, 0x66, 0x6D, 0x66, 0x66, 0x66, 0x66, 0x67, 0x66, 0x6F, 0x0F, 0xE7, 0x48, 0x00,
};

// Each test runs in a process of its own, so here the table is read before
// anything has asked for it to be built.
TEST(ShapeTableUse, IsCompleteWithoutABuildStep) {
  const ShapeTable& table = shape_table();
  for (int code = 0; code < k_shape_codes; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    // The digits are taken apart by shift and mask: "!" is 0x2F, so left 2 and right 15.
    EXPECT_EQ(table[code].left_mask, k_masks[code] >> 4);
    EXPECT_EQ(table[code].right_mask, k_masks[code] & 15);
  }
}

class ShapeTableTest : public ::testing::Test {
 protected:
  void SetUp() override { build_shape_table(); }
  // The code has to lie between 0 and 127, as it is used as an index directly.
  static Shape at(int code) { return shape_table()[static_cast<std::size_t>(code)]; }
};

TEST_F(ShapeTableTest, GridRecordsGiveTheMaskTable) {
  for (int code = 0; code < k_shape_codes; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    EXPECT_EQ(at(code).left_mask, k_masks[code] >> 4);
    EXPECT_EQ(at(code).right_mask, k_masks[code] & 15);
  }
}

TEST_F(ShapeTableTest, RecordsAreFourGroupsOfEightDigits) {
  // One digit and seven more after commas make eight. Groups are joined by a blank and a comma,
  // and the whole record has to match, so stray characters at either end fail.
  const std::string group = "[01](,[01]){7}";
  const std::regex record(group + " ," + group + " ," + group + " ," + group);
  for (int i = 0; i < k_shape_records; ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_TRUE(std::regex_match(std::string(shape_record(i)), record)) << shape_record(i);
  }
}

TEST_F(ShapeTableTest, BuildingTwiceGivesTheSameTable) {
  // This has to be a copy. A reference would show the rebuilt table and compare it with itself.
  const ShapeTable first = shape_table();
  build_shape_table();
  for (int code = 0; code < k_shape_codes; ++code) {
    EXPECT_EQ(first[code].left_mask, at(code).left_mask);
    EXPECT_EQ(first[code].right_mask, at(code).right_mask);
  }
}

TEST_F(ShapeTableTest, NamedCharacters) {
  struct Case {
    int code;
    int left;
    int right;
  };
  // Bit 8 is the top row and bit 1 the bottom one. "/" has left 3, rows 3 and 4, and right 12,
  // rows 1 and 2, so it rises to the right.
  const Case cases[] = {
      {' ', 0, 0},   {0x00, 0, 0},  {0x7F, 0, 0},   // no ink
      {'#', 15, 15}, {'B', 15, 15}, {'M', 15, 15},  // fully inked
      {'R', 15, 15}, {'W', 15, 15}, {0x0A, 15, 15}, {0x15, 15, 15},
      {'C', 15, 9},  {'.', 2, 0},   {',', 1, 0},  // reading examples
      {'-', 2, 2},   {'/', 3, 12},  {'\\', 12, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    EXPECT_EQ(at(c.code).left_mask, c.left);
    EXPECT_EQ(at(c.code).right_mask, c.right);
  }
}

}  // namespace
}  // namespace converter::render
