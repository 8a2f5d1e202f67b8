#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include "engine/backends/backend_factory.h"

namespace platform {
namespace {

// Builds a Platform whose keys come from script, which it takes over by move. With mono set, the
// equipment byte reports a monochrome start.
std::unique_ptr<Platform> make_platform(std::vector<ScriptItem> script, bool mono = false) {
  Options options;
  options.keys = "scripted";
  options.mono = mono;
  return std::make_unique<Platform>(options, make_headless_backend(), std::move(script));
}

TEST(PlatformKeys, ScriptedKeysArriveWhenTheProgramWaits) {
  auto pf = make_platform({character_key('a'), character_key('b'), character_key('c')});
  EXPECT_FALSE(pf->poll_key());  // found empty: not waiting yet
  EXPECT_EQ(pf->poll_key(), character_key('a'));
  // A flush polls until empty and so never throws a scripted key away.
  EXPECT_FALSE(pf->poll_key());
  // Every key needs its own pair of polls: one that finds nothing, then one that gets the key.
  EXPECT_EQ(pf->poll_key(), character_key('b'));
  EXPECT_FALSE(pf->poll_key());
  EXPECT_EQ(pf->poll_key(), character_key('c'));
}

TEST(PlatformKeys, AFlushFollowedByOtherWorkIsNoWait) {
  auto pf = make_platform({character_key('a')});
  EXPECT_FALSE(pf->poll_key());                   // start-up flush
  pf->video().print("message");                   // drawing between the polls
  EXPECT_FALSE(pf->poll_key());                   // the message's own flush: no key thrown away
  EXPECT_EQ(pf->poll_key(), character_key('a'));  // its wait
}

TEST(PlatformKeys, AProgramBusyBetweenItsPollsStillGetsItsKeys) {
  auto pf = make_platform({character_key('a')});
  std::optional<Key> key;
  // Printing separates all the polls here, so none directly follows another. The key must still
  // come within ten polls, or a busy program would never get it.
  for (int i = 0; i < 10 && !key; ++i) {
    key = pf->poll_key();
    pf->video().print(".");
  }
  EXPECT_EQ(key, character_key('a'));
}

TEST(PlatformKeys, TrappedKeyRunsAtTheNextStepBoundary) {
  auto pf = make_platform({extended_key(scan::f9), character_key('x')});
  int runs = 0;
  pf->keyboard().arm_trap(scan::f9, [&] { ++runs; });
  pf->video().set_foreground(7);  // first step after arming: the slow check
  // The limit of 5000 steps turns a trap that never runs into a failed test instead of an endless
  // loop.
  for (int i = 0; i < 5000 && runs == 0; ++i) pf->step();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(pf->poll_key());
  EXPECT_EQ(pf->poll_key(), character_key('x'));
}

TEST(PlatformKeys, DelayedKeyArrivesAfterItsStepsEvenWhileBusy) {
  auto pf = make_platform(
      {character_key('a'), DelayItem{1000}, extended_key(scan::f10), character_key('z')});
  int runs = 0;
  pf->keyboard().arm_trap(scan::f10, [&] { ++runs; });
  EXPECT_FALSE(pf->poll_key());
  EXPECT_EQ(pf->poll_key(), character_key('a'));
  // The count starts once 'a' has been delivered, because the delay item stands right after it in
  // the script.
  const uint64_t start = pf->steps();
  while (runs == 0 && pf->steps() < start + 5000) pf->step();
  EXPECT_EQ(runs, 1);
  // The bounds leave a little room around the 1000 steps of the delay: 999 to 1002 after start.
  EXPECT_GE(pf->steps(), start + 999);
  EXPECT_LE(pf->steps(), start + 1002);
  EXPECT_FALSE(pf->poll_key());
  EXPECT_EQ(pf->poll_key(), character_key('z'));
}

TEST(PlatformKeys, ADelayedOrdinaryKeyWaitsInTheBuffer) {
  auto pf = make_platform({character_key('a'), DelayItem{10}, character_key('b')});
  EXPECT_FALSE(pf->poll_key());
  EXPECT_EQ(pf->poll_key(), character_key('a'));
  // Twenty steps outlast the delay of ten, so 'b' is put in the buffer while nobody polls.
  for (int i = 0; i < 20; ++i) pf->step();
  EXPECT_EQ(pf->poll_key(), character_key('b'));  // already in the buffer: no wait needed
}

// The end of a program is a request the program sees, not an exit from
// inside a poll: every wait returns at once, so its loops unwind to main.
TEST(PlatformEnd, AUsedUpScriptIsARequestThatEveryWaitSees) {
  auto pf = make_platform({character_key('a')});
  EXPECT_FALSE(pf->poll_key());
  EXPECT_EQ(pf->poll_key(), character_key('a'));
  EXPECT_FALSE(pf->ending());
  EXPECT_FALSE(pf->poll_key());
  EXPECT_FALSE(pf->poll_key());  // waits with nothing left to type
  ASSERT_TRUE(pf->ending());
  EXPECT_FALSE(pf->poll_key());
  EXPECT_EQ(pf->read_line("Name: "), "");
  EXPECT_FALSE(pf->read_line_until("Name: ", {}));
  pf->tone(600, 2);
  EXPECT_EQ(pf->beeps(), 0);
  // The first request's status is the one the program ends with.
  pf->request_end(3);
  EXPECT_EQ(pf->finish(4), 0);
}

// A display the user closed: the backend's status, the backend restored
// once and pumped no more.
class ClosingBackend final : public Backend {
 public:
  ClosingBackend(int& pumps, int& shutdowns) : pumps_(pumps), shutdowns_(shutdowns) {}
  bool pump(const Video&, Keyboard&, bool) override { return ++pumps_ < 3; }
  int exit_status() const override { return 143; }
  void tone(int, int) override {}
  int pump_interval_steps() const override { return 1; }
  void shutdown() override { ++shutdowns_; }

 private:
  int& pumps_;
  int& shutdowns_;
};

TEST(PlatformEnd, AClosedDisplayEndsTheProgramWithTheBackendsStatus) {
  int pumps = 0;
  int shutdowns = 0;
  {
    Platform pf(Options{}, std::make_unique<ClosingBackend>(pumps, shutdowns), {});
    for (int i = 0; i < 10; ++i) pf.video().print(".");  // busy drawing: steps pump
    EXPECT_TRUE(pf.ending());
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_FALSE(pf.poll_key());
    EXPECT_EQ(pf.finish(0), 143);
    EXPECT_EQ(pumps, 3);
  }
  EXPECT_EQ(shutdowns, 1);
}

TEST(PlatformLineInput, EchoesEditsAndMasks) {
  auto pf =
      make_platform({character_key('a'), k_backspace, character_key('b'), extended_key(scan::f1),
                     character_key('c'), k_enter, character_key('k'), character_key('z'), k_enter});
  pf->video().locate(5, 1);
  // Backspace removes 'a' and F1 adds nothing, which leaves "bc". The prompt fills columns 1 and
  // 2, so the echo starts in column 3.
  EXPECT_EQ(pf->read_line("? "), "bc");
  EXPECT_EQ(pf->video().char_at(5, 3), 'b');
  EXPECT_EQ(pf->video().char_at(5, 4), 'c');
  // Enter moves to the next row, where the second prompt takes six columns and puts the masks in 7
  // and 8.
  EXPECT_EQ(pf->video().cursor_row(), 6);
  // Masking changes only the echo; the returned text is what was typed.
  EXPECT_EQ(pf->read_line("Code: ", Echo::masked), "kz");
  EXPECT_EQ(pf->video().char_at(6, 7), '*');
  EXPECT_EQ(pf->video().char_at(6, 8), '*');
}

TEST(PlatformLineInput, KeepsAtMostTheMaximumLength) {
  std::vector<ScriptItem> script(10, character_key('x'));
  script.emplace_back(std::in_place_type<Key>, k_enter);
  auto pf = make_platform(script);
  EXPECT_EQ(pf->read_line("", Echo::plain, 4), "xxxx");
}

TEST(PlatformMachine, EquipmentByteAndBeeps) {
  // The mask 0x30 keeps the two initial video mode bits: 0x20 for a colour start, 0x30 for a
  // monochrome one.
  EXPECT_EQ(make_platform({})->equipment_byte() & 0x30, 0x20);
  EXPECT_EQ(make_platform({}, true)->equipment_byte() & 0x30, 0x30);
  auto pf = make_platform({});
  pf->tone(600, 2);
  pf->tone(600, 2);
  EXPECT_EQ(pf->beeps(), 2);
}

TEST(PlatformMachine, AdapterTestLooksOnlyAtTheInitialModeBits) {
  const struct {
    uint8_t equipment;
    bool monochrome;
  } cases[] = {
      {0x30, true},  {0x3F, true},  {0xF1, true},  // 80 x 25 monochrome, other bits anything
      {0x20, false}, {0x10, false}, {0x00, false}, {0xEF, false},
  };
  for (const auto& c : cases) {
    // Without the cast the byte would be printed as a character, not a number.
    SCOPED_TRACE(int(c.equipment));
    // Both bits must be set: 0xF1 & 0x30 is 0x30 and counts, but 0xEF & 0x30 is 0x20 and does not.
    EXPECT_EQ(started_monochrome(c.equipment), c.monochrome);
  }
  EXPECT_TRUE(started_monochrome(make_platform({}, true)->equipment_byte()));
  EXPECT_FALSE(started_monochrome(make_platform({})->equipment_byte()));
}

}  // namespace
}  // namespace platform
