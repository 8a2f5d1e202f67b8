// Puts the terminal back as it was however the program ends: the tty modes
// saved before the screen was taken over, and the control strings that leave
// the full-screen mode, sent from an action of the program's owner of the
// signals that end it (interrupt, quit, terminate, hang-up;
// engine/platform/signal_owner.h). Also notes resizes.
#pragma once

#include <string>

namespace platform::terminal {

// Saves the tty modes of standard input; call before the terminal is set up.
void save_tty_modes();

// Adds the restoring action to the owner's list, whose handlers are then in
// place. Called before the terminal library starts, so that the library
// finds handlers there and installs none of its own.
void arm_restore();

// The control strings the action writes to standard output before it
// restores the modes and the signal ends the program.
void set_leave_sequence(const std::string& leave_sequence);

// Takes the action out of the list again and restores the saved tty modes.
void disarm_restore();

// True once after each change of the terminal's size.
bool take_resize();

}  // namespace platform::terminal
