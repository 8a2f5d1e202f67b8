#include "engine/backends/window/x11_manager.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstring>

namespace platform::sdl {
namespace {

// The few X library calls needed, with the library's own types reduced to
// what they are: a display is opaque, windows and atoms are numbers.
using XAtom = unsigned long;
using XWindowId = unsigned long;
using OpenDisplay = void* (*)(const char*);
using CloseDisplay = int (*)(void*);
using DefaultRoot = XWindowId (*)(void*);
using InternAtom = XAtom (*)(void*, const char*, int);
using GetProperty = int (*)(void*, XWindowId, XAtom, long, long, int, XAtom, XAtom*, int*,
                            unsigned long*, unsigned long*, unsigned char**);
using Free = int (*)(void*);

template <typename T>
T find(void* library, const char* name) {
  return reinterpret_cast<T>(dlsym(library, name));
}

// The request code of SendEvent in the X protocol.
constexpr unsigned char k_send_event_request = 25;

XErrorHandler g_previous_error_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
  // An event sent to a window that went away on its way there (a window
  // closing at the end of a run): nothing to act on, and no reason for the
  // X library's default handler to end the program.
  if (error->error_code == BadWindow && error->request_code == k_send_event_request) return 0;
  return g_previous_error_handler ? g_previous_error_handler(display, error) : 0;
}

}  // namespace

void tolerate_vanished_windows() {
  // Installed before SDL starts its X driver: SDL keeps the handler it
  // finds, calls it from its own, and puts it back when it ends, so that it
  // also holds while SDL closes its connections, when the errors of the last
  // requests arrive. The library stays loaded; SDL opens the same one.
  static void* const x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
  if (!x11) return;
  using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
  if (const auto set = find<SetErrorHandler>(x11, "XSetErrorHandler")) {
    const XErrorHandler previous = set(on_x_error);
    if (previous != on_x_error) g_previous_error_handler = previous;
  }
}

bool window_manager_present() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return true;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return true;
  const auto open = find<OpenDisplay>(x11, "XOpenDisplay");
  const auto close = find<CloseDisplay>(x11, "XCloseDisplay");
  const auto root = find<DefaultRoot>(x11, "XDefaultRootWindow");
  const auto intern = find<InternAtom>(x11, "XInternAtom");
  const auto get = find<GetProperty>(x11, "XGetWindowProperty");
  const auto free = find<Free>(x11, "XFree");
  bool present = true;
  if (open && close && root && intern && get && free) {
    if (void* display = open(nullptr)) {
      // A manager that follows the desktop conventions names its own
      // window in this property of the root window.
      const XAtom check = intern(display, "_NET_SUPPORTING_WM_CHECK", 0);
      XAtom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      const bool read = get(display, root(display), check, 0, 1, 0, 0, &type, &format, &items,
                            &after, &data) == 0;
      present = !read || items > 0;
      if (data) free(data);
      close(display);
    }
  }
  dlclose(x11);
  return present;
}

}  // namespace platform::sdl
