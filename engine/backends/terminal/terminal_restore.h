// Puts the terminal back as it was however the program ends: the tty modes
// saved before the screen was taken over, and the control strings that leave
// the full-screen mode, sent from the handlers of the signals that end a
// program (interrupt, quit, terminate, hang-up). Also notes resizes.
#pragma once

#include <string>

namespace platform::terminal {

// Saves the tty modes of standard input; call before the terminal is set up.
void save_tty_modes();

// Installs the signal handlers. Installed before the terminal library
// starts, they also keep it from installing its own.
void arm_restore();

// The control strings the handlers write to standard output before they
// restore the modes and let the signal end the program.
void set_leave_sequence(const std::string& leave_sequence);

// Removes the handlers again and restores the saved tty modes.
void disarm_restore();

// True once after each change of the terminal's size.
bool take_resize();

}  // namespace platform::terminal
