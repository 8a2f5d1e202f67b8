/*
 * Sends each arriving key one of three ways: on to the forwarded keyboard, into the queue of due
 * traps, or into the buffer. Trapped keys wait until run_due_traps calls their handlers; pop sees
 * only the buffered ones, oldest first.
 */
#include "engine/platform/keyboard.h"

namespace platform {

void Keyboard::push(Key key) {
  if (forward_) {
    forward_->push(forward_->context, key.ch, key.scan);
    return;
  }
  // Tested before the capacity, so a trapped key still counts when the buffer is full.
  if (key.extended() && traps_[key.scan]) {
    due_.push_back(key.scan);
    return;
  }
  if (buffer_.size() >= k_capacity) return;
  buffer_.push_back(key);
}

std::optional<Key> Keyboard::pop() {
  if (buffer_.empty()) return std::nullopt;
  Key key = buffer_.front();
  buffer_.pop_front();
  return key;
}

void Keyboard::arm_trap(uint8_t scan_code, std::function<void()> handler) {
  traps_[scan_code] = std::move(handler);
  ++trap_changes_;
}

void Keyboard::disarm_trap(uint8_t scan_code) {
  traps_[scan_code] = nullptr;
}

bool Keyboard::trap_armed(uint8_t scan_code) const {
  return static_cast<bool>(traps_[scan_code]);
}

void Keyboard::run_due_traps() {
  if (running_traps_) return;
  running_traps_ = true;
  while (!due_.empty()) {
    const uint8_t scan_code = due_.front();
    due_.pop_front();
    // Looked up and copied only now: a trap disarmed after its key arrived is skipped, and a
    // handler may disarm itself while it runs.
    if (auto handler = traps_[scan_code]) handler();
  }
  running_traps_ = false;
}

}  // namespace platform
