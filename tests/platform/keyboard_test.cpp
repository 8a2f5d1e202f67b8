#include "engine/platform/keyboard.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Keyboard, DeliversInOrderAndDropsWhenFull) {
  Keyboard keyboard;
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
  EXPECT_EQ(runs, 0);
  keyboard.run_due_traps();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(keyboard.trap_due());
  auto key = keyboard.pop();
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, extended_key(scan::f8));
  EXPECT_FALSE(keyboard.pop());
  keyboard.disarm_trap(scan::f9);
  keyboard.push(extended_key(scan::f9));
  EXPECT_EQ(keyboard.pop(), extended_key(scan::f9));
}

TEST(Keys, CharacterKeysCarryTheirScanCodes) {
  EXPECT_EQ(character_key(13), k_enter);
  EXPECT_EQ(character_key('a').scan, 30);
  EXPECT_EQ(character_key('Q').scan, 16);
  EXPECT_EQ(character_key('1').scan, 2);
  EXPECT_EQ(character_key(200).scan, 0);
  EXPECT_EQ(key_name(extended_key(scan::ctrl_home)), "Ctrl-Home");
}

}  // namespace
}  // namespace platform
