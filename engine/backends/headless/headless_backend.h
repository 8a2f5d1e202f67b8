// The headless backend: shows nothing, sounds nothing; a program run on it
// is driven by a key script and looked at through snapshots.
#pragma once

#include "engine/platform/backend.h"

namespace platform {

class HeadlessBackend final : public Backend {
 public:
  bool pump(const Video&, Keyboard&, bool) override { return true; }
  void tone(int, int) override {}
  int pump_interval_steps() const override { return 1 << 20; }
  bool ends_when_idle() const override { return true; }
};

}  // namespace platform
