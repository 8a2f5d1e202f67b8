// The keyboard and speaker helpers of the viewing screens. The viewing loop
// reads keys only through KeyInput, so a program with its own key rules
// (prefix bytes, traps) can run the same loop with its own poll_key.
#pragma once

#include <string>

#include "engine/platform/platform.h"
#include "view/key_code.h"

namespace viewer {

class KeyInput {
 public:
  virtual ~KeyInput() = default;
  // Reads one key without waiting; empty when none is pending.
  virtual KeyCode poll_key() = 0;
  // The speaker: 600 Hz for 2 timer ticks, returning when the tone ends.
  virtual void beep() = 0;
  // True once the end of the program is requested: no key comes any more,
  // and a wait returns so that the program can unwind.
  virtual bool ending() const { return false; }

  // Reads keys until none is pending.
  void flush_keys();
  // Busy-waits for a key; there is no time-out. Empty once ending.
  KeyCode wait_key();
};

inline constexpr int k_beep_hz = 600;
inline constexpr int k_beep_ticks = 2;

// The viewer's helpers on the BIOS keyboard: letters a to z come upper-cased.
class BiosKeys : public KeyInput {
 public:
  explicit BiosKeys(platform::Platform& platform) : platform_(platform) {}
  KeyCode poll_key() override;
  void beep() override;
  bool ending() const override { return platform_.ending(); }

 private:
  platform::Platform& platform_;
};

// Letters a to z upper-cased, every other byte as it is.
uint8_t upper_case(uint8_t ch);
void upper_case(std::string& text);

}  // namespace viewer
