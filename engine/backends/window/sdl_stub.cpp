// Window backend of a build without SDL2: the window display is unavailable.
#include "engine/backends/window/window_display.h"

namespace platform::sdl {

BackendResult make_backend(const Options&) {
  return util::fail(std::string("the window display is not available in this build"));
}

bool display_present() {
  return false;
}

}  // namespace platform::sdl
