// Any file and any keys: the engine keeps its invariants (top_row odd and in
// the picture, left_offset even and in the row, flips 0, 1, 16 or 17), and
// damaged buffers are refused rather than read out of bounds (the sanitizer
// build runs these too).
#include <gtest/gtest.h>

#include <string>

#include "tests/display/engine_rig.h"

namespace engine::test {
namespace {

using namespace layout;

struct Random {
  uint32_t state;
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

const uint8_t k_characters[] = {'H', 'T', 'V', 'S', 'P', 'N', 'D', 'I', 'M', 'L', 'Z', 'C', 'a'};
const uint8_t k_scan_codes[] = {
    scan::up,   scan::down,  scan::page_up,   scan::page_down,  scan::home, scan::end,
    scan::left, scan::right, scan::ctrl_left, scan::ctrl_right, scan::f1,
};

void expect_invariants(const EngineRig& rig) {
  const ViewState v = rig.view();
  const bool landscape = rig.flag(k_landscape_shown) == 1;
  EXPECT_EQ(v.rows, landscape ? 576 : 720);
  EXPECT_EQ(v.top_row % 2, 1);
  EXPECT_GE(v.top_row, 1);
  EXPECT_LE(v.top_row, v.rows);
  EXPECT_EQ(v.left_offset % 2, 0);
  EXPECT_GE(v.left_offset, 0);
  EXPECT_LT(v.left_offset, v.row_bytes);
  EXPECT_LE(v.level, 4);
  EXPECT_TRUE(v.flips == 0 || v.flips == 1 || v.flips == 16 || v.flips == 17);
}

TEST(Robustness, AnyFileAndAnyKeysKeepTheInvariants) {
  Random random{77};
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    Bytes file(random.next() % 70000);
    for (uint8_t& b : file) b = static_cast<uint8_t>(random.next());
    if (round % 3 == 0) file = macbinary_file(pack_rows(sample_ink(round)));
    EngineRig rig;
    rig.load(file);
    expect_invariants(rig);
    for (int i = 0; i < 60; ++i) {
      const bool extended = random.next() % 2 == 0;
      const uint8_t status =
          extended ? rig.extended(k_scan_codes[random.next() % std::size(k_scan_codes)])
                   : rig.key(k_characters[random.next() % std::size(k_characters)]);
      ASSERT_LE(status, 1);
      expect_invariants(rig);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(Robustness, DamagedBuffersAreNeverReadOutOfBounds) {
  Random random{5};
  for (int round = 0; round < 200; ++round) {
    EngineRig rig;
    rig.load(macbinary_file(pack_rows(sample_ink(1))));
    rig.key('L');
    // Scribble over the view records and flags.
    for (int i = 0; i < 6; ++i)
      (*rig.bitmap)[256 + random.next() % 112] = static_cast<uint8_t>(random.next());
    const uint8_t key = k_characters[random.next() % std::size(k_characters)];
    EXPECT_LE(rig.key(key), 1);
  }
}

}  // namespace
}  // namespace engine::test
