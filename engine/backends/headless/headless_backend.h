// The headless backend: shows nothing, sounds nothing; a program run on it
// is driven by a key script and looked at through snapshots.
#pragma once

#include <memory>

#include "engine/platform/backend.h"
#include "engine/platform/platform.h"

namespace platform {

class HeadlessBackend final : public Backend {
 public:
  bool pump(const Video&, Keyboard&, bool) override { return true; }
  void tone(int, int) override {}
  int pump_interval_steps() const override { return 1 << 20; }
  bool ends_when_idle() const override { return true; }
};

std::unique_ptr<Backend> make_headless_backend();

// A platform like `platform` on the headless backend, with no script and no
// snapshots, for work done beside it (batch jobs in parallel).
std::unique_ptr<Platform> headless_twin(const Platform& platform);

}  // namespace platform
