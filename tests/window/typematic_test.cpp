#include "engine/backends/window/typematic.h"

#include <gtest/gtest.h>

namespace platform::sdl {
namespace {

constexpr Key k_right = extended_key(scan::right);
constexpr Key k_left = extended_key(scan::left);

// One step of a timeline: at time_ms, with the program's buffer empty or
// not, this repeat (or none) falls due.
struct Step {
  uint64_t time_ms;
  bool buffer_empty;
  std::optional<Key> repeat;
};

void run(Typematic& typematic, std::initializer_list<Step> steps) {
  for (const Step& s : steps) {
    SCOPED_TRACE("at " + std::to_string(s.time_ms) + " ms");
    EXPECT_EQ(typematic.due(s.time_ms, s.buffer_empty), s.repeat);
  }
}

TEST(Typematic, RepeatsAfterTheDelayAtTheRate) {
  Typematic t;
  t.press(k_right, 79, 1000);
  run(t, {{1000, true, std::nullopt},
          {1499, true, std::nullopt},
          {1500, true, k_right},
          {1520, true, std::nullopt},
          {1550, true, k_right},
          {1600, true, k_right}});
  EXPECT_EQ(t.next_due_ms(), 1650u);
}

TEST(Typematic, DropsRepeatsWhileKeysWaitAndDoesNotMakeThemUp) {
  Typematic t;
  t.press(k_right, 79, 0);
  run(t, {{500, false, std::nullopt},  // the program is behind: dropped
          {550, true, k_right},
          {2000, true, k_right},  // after a long stall, one repeat, not thirty
          {2001, true, std::nullopt},
          {2050, true, k_right}});
}

TEST(Typematic, OnlyTheHeldKeysReleaseStopsIt) {
  Typematic t;
  t.press(k_right, 79, 0);
  t.press(k_left, 80, 100);  // the last key pressed is the one that repeats
  t.release(79);
  run(t, {{600, true, k_left}});
  t.release(80);
  run(t, {{700, true, std::nullopt}, {5000, true, std::nullopt}});
  EXPECT_FALSE(t.next_due_ms().has_value());
}

}  // namespace
}  // namespace platform::sdl
