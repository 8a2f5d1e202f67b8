/*
 * Builds headless backends; a twin gets a new one of its own, not its source's.
 */
#include "engine/backends/headless/headless_backend.h"

namespace platform {

std::unique_ptr<Backend> make_headless_backend() {
  return std::make_unique<HeadlessBackend>();
}

std::unique_ptr<Platform> headless_twin(const Platform& platform) {
  return platform.twin(make_headless_backend());
}

}  // namespace platform
