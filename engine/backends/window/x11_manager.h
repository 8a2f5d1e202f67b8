// Whether the X display has a window manager, which full screen needs: a
// window asks the manager for full screen, and with no manager nothing
// answers while SDL takes the window as full screen all the same.
#pragma once

namespace platform::sdl {

// True when a window manager names itself on the root window of the X
// display that SDL uses (or SDL does not use X at all); false on a bare X
// server. Asked through the X library SDL has loaded, so that the module
// links nothing but SDL.
bool window_manager_present();

// Keeps an X error about an event sent to a window that no longer exists
// from ending the program (the X library's default for any error); other
// errors go to the handler that was there before. Called before SDL starts
// its X driver.
void tolerate_vanished_windows();

}  // namespace platform::sdl
