/*
 * Tracks one held key and its next repeat time; a newer press replaces both, and each successful
 * poll moves the time on.
 */
#include "engine/backends/window/typematic.h"

namespace platform::sdl {

void Typematic::press(Key key, int host_key, uint64_t now_ms) {
  held_ = true;
  key_ = key;
  host_key_ = host_key;
  next_ms_ = now_ms + k_repeat_delay_ms;
}

void Typematic::release(int host_key) {
  if (held_ && host_key == host_key_) held_ = false;
}

std::optional<Key> Typematic::due(uint64_t now_ms, bool buffer_empty) {
  if (!held_ || now_ms < next_ms_) return std::nullopt;
  // Repeats missed while the program was busy are not made up.
  next_ms_ += k_repeat_period_ms;
  // Due at 500 but polled at 720, 550 has passed too, so the next is 770.
  if (next_ms_ <= now_ms) next_ms_ = now_ms + k_repeat_period_ms;
  // The time has already advanced, so a repeat dropped here is lost, not postponed.
  if (!buffer_empty) return std::nullopt;
  return key_;
}

std::optional<uint64_t> Typematic::next_due_ms() const {
  if (!held_) return std::nullopt;
  return next_ms_;
}

}  // namespace platform::sdl
