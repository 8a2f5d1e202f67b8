#include "engine/platform/headless/headless_backend.h"

#include "engine/platform/backend_factory.h"

namespace platform {

std::unique_ptr<Backend> make_headless_backend() {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace platform
