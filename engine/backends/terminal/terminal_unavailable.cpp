// The terminal display in a build without the curses library.
#include "engine/backends/terminal/terminal_display.h"

namespace platform::terminal {

BackendResult make_backend(const Options&) {
  return util::fail(std::string("the terminal display is not available in this build"));
}

}  // namespace platform::terminal
