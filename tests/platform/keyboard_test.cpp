/*
 * Two tests push keys into a Keyboard and pop them back, covering the full buffer and trapped
 * keys. The other two compare the named keys and character keys with literal numbers. Each
 * Keyboard is local to its test, so no state passes between them.
 */
#include "engine/platform/keyboard.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Keyboard, DeliversInOrderAndDropsWhenFull) {
  Keyboard keyboard;
  // Twenty pushes, 'a' to 't', go past the capacity. The pops below must then start at 'a' without
  // a gap, so a full buffer refuses the newest key and keeps the oldest.
  for (int i = 0; i < 20; ++i) keyboard.push(character_key(static_cast<uint8_t>('a' + i)));
  for (std::size_t i = 0; i < Keyboard::k_capacity; ++i) {
    auto key = keyboard.pop();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ch, 'a' + i);
  }
  EXPECT_FALSE(keyboard.pop());
}

TEST(Keyboard, TrappedKeysRunTheirHandlerInsteadOfEnteringTheBuffer) {
  Keyboard keyboard;
  int runs = 0;
  keyboard.arm_trap(scan::f9, [&] { ++runs; });
  keyboard.push(extended_key(scan::f9));
  keyboard.push(extended_key(scan::f8));
  EXPECT_TRUE(keyboard.trap_due());
  // push only marks the trap as due; the handler waits for run_due_traps.
  EXPECT_EQ(runs, 0);
  keyboard.run_due_traps();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(keyboard.trap_due());
  auto key = keyboard.pop();
  ASSERT_TRUE(key);
  // F8 comes out first although F9 was pushed before it, because the trapped key took no place in
  // the buffer.
  EXPECT_EQ(*key, extended_key(scan::f8));
  EXPECT_FALSE(keyboard.pop());
  keyboard.disarm_trap(scan::f9);
  keyboard.push(extended_key(scan::f9));
  EXPECT_EQ(keyboard.pop(), extended_key(scan::f9));
}

// The BIOS numbers written out, so that a wrong code in pc_keys.h shows:
// everywhere else the programs and the tests use the same constants.
TEST(Keys, NamedKeysHaveTheBiosCodes) {
  const struct {
    const char* name;
    // Character code first, then scan code: Enter is {13, 28}, while a key without a character,
    // such as F1, has 0 in front.
    Key key;
  } cases[] = {
      {"Enter", {13, 28}},     {"Esc", {27, 1}},        {"Backspace", {8, 14}},
      {"Tab", {9, 15}},        {"Space", {32, 57}},     {"F1", {0, 59}},
      {"F2", {0, 60}},         {"F3", {0, 61}},         {"F4", {0, 62}},
      {"F5", {0, 63}},         {"F6", {0, 64}},         {"F7", {0, 65}},
      {"F8", {0, 66}},         {"F9", {0, 67}},         {"F10", {0, 68}},
      {"Home", {0, 71}},       {"Up", {0, 72}},         {"PgUp", {0, 73}},
      {"Left", {0, 75}},       {"Right", {0, 77}},      {"End", {0, 79}},
      {"Down", {0, 80}},       {"PgDn", {0, 81}},       {"Ins", {0, 82}},
      {"Del", {0, 83}},        {"Ctrl-Left", {0, 115}}, {"Ctrl-Right", {0, 116}},
      {"Ctrl-Home", {0, 119}}, {"Alt-D", {0, 32}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(key_from_name(c.name), c.key);
  }
}

TEST(Keys, CharacterKeysCarryTheirScanCodes) {
  EXPECT_EQ(character_key(chars::enter), k_enter);
  EXPECT_EQ(character_key('a').scan, 30);
  EXPECT_EQ(character_key('Q').scan, 16);
  EXPECT_EQ(character_key('1').scan, 2);
  // Code 200 still makes a key, with 0 standing for no scan code.
  EXPECT_EQ(character_key(200).scan, 0);
  EXPECT_EQ(key_name(extended_key(scan::ctrl_home)), "Ctrl-Home");
}

}  // namespace
}  // namespace platform
