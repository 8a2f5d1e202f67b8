// Whether the window display is there, decided from the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/backends/backend_factory.h"

namespace platform::sdl {
namespace {

// Without an X or Wayland display there is no window, even though SDL could
// open an invisible off-screen one.
TEST(DisplayChoice, NoWindowWithoutADisplay) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_FALSE(display_present());
  const BackendResult backend = make_backend(Options{});
  ASSERT_FALSE(backend.ok());
  EXPECT_EQ(backend.error(), "no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
}

TEST(DisplayChoice, NoWindowWhenTheNamedDisplayIsNotThere) {
  setenv("DISPLAY", ":4095", 1);  // no X server there
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_FALSE(display_present());
  const BackendResult backend = make_backend(Options{});
  ASSERT_FALSE(backend.ok());
  EXPECT_EQ(backend.error(), "no graphical display (cannot reach DISPLAY=:4095)");
}

}  // namespace
}  // namespace platform::sdl
