// Key repeat while a key is held, as the PC keyboard does it: after a first
// delay the held key repeats at a steady rate. The host's own repeat events
// are ignored, so the rate is the same on every desktop.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/platform/keys.h"

namespace platform::sdl {

inline constexpr uint64_t k_repeat_delay_ms = 500;
inline constexpr uint64_t k_repeat_period_ms = 50;  // 20 keys a second

class Typematic {
 public:
  // A key went down (host scan code `host_key`); it repeats until released.
  void press(Key key, int host_key, uint64_t now_ms);
  // A key went up; only the held key's release stops the repeat.
  void release(int host_key);
  void release_all() { held_ = false; }

  // The repeat that is due at now_ms, if any. A repeat that falls due while
  // the program still has keys waiting is dropped, so that a slow program
  // does not go on acting on the key long after it was let go.
  std::optional<Key> due(uint64_t now_ms, bool buffer_empty);

  // When the next repeat falls due, while a key is held.
  std::optional<uint64_t> next_due_ms() const;

 private:
  bool held_ = false;
  Key key_{};
  int host_key_ = 0;
  uint64_t next_ms_ = 0;
};

}  // namespace platform::sdl
