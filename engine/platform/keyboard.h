// The BIOS keyboard buffer with key traps.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "engine/platform/display_module.h"
#include "engine/platform/keys.h"

namespace platform {

class Keyboard {
 public:
  static constexpr std::size_t k_capacity = 15;

  // A key arrives from the backend or the key script. A key whose scan code
  // has an armed trap does not enter the buffer: its handler becomes due
  // and runs at the next step boundary. A full buffer drops the key.
  void push(Key key);

  // Non-blocking read: nothing, or the oldest key.
  std::optional<Key> pop();
  bool empty() const {
    return forward_ ? forward_->empty(forward_->context) != 0 : buffer_.empty();
  }
  void clear() { buffer_.clear(); }

  // Traps on extended keys (the converter arms F9 and F10).
  void arm_trap(uint8_t scan_code, std::function<void()> handler);
  void disarm_trap(uint8_t scan_code);
  bool trap_armed(uint8_t scan_code) const;
  // Changes whenever a trap is armed or disarmed.
  uint64_t trap_changes() const { return trap_changes_; }

  // True when a trapped key has arrived and its handler has not run yet.
  bool trap_due() const {
    return forward_ ? forward_->trap_due(forward_->context) != 0 : !due_.empty();
  }

  // In a display module: the keyboard stands for the program's during one
  // call (engine/platform/display_module.h), pushes and questions going
  // there; null ends that.
  void forward_to(const luxo_keyboard* keyboard) { forward_ = keyboard; }
  // Runs the due handlers, oldest first. A handler that itself reaches a
  // step boundary does not run the handlers again.
  void run_due_traps();

  // The function-key label line is off and the keys' assigned strings are
  // cleared, so every function key arrives as an extended key.
  void clear_function_key_strings() { function_strings_cleared_ = true; }
  bool function_key_strings_cleared() const { return function_strings_cleared_; }

 private:
  std::deque<Key> buffer_;
  std::array<std::function<void()>, 256> traps_{};
  std::deque<uint8_t> due_;
  const luxo_keyboard* forward_ = nullptr;
  bool running_traps_ = false;
  uint64_t trap_changes_ = 0;
  bool function_strings_cleared_ = false;
};

}  // namespace platform
