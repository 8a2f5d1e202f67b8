#include "engine/backends/terminal/terminal_restore.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/platform/signal_owner.h"

namespace platform::terminal {
namespace {

// Everything the action touches is set up before it is added.
struct termios g_saved_modes;
bool g_modes_saved = false;
char g_leave[512];
volatile std::size_t g_leave_length = 0;
volatile sig_atomic_t g_armed = 0;
volatile sig_atomic_t g_resized = 0;
int g_action_id = -1;
struct sigaction g_previous_winch;

// The action on an ending signal (the program's owner of them,
// signal_owner.h, runs it and then lets the signal end the program). Only
// async-signal-safe calls: write, tcsetattr.
void on_ending_signal(int) {
  if (!g_armed) return;
  g_armed = 0;
  ssize_t ignored = write(STDOUT_FILENO, g_leave, g_leave_length);
  (void)ignored;
  if (g_modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
}

void on_resize(int) {
  g_resized = 1;
}

}  // namespace

void save_tty_modes() {
  g_modes_saved = tcgetattr(STDIN_FILENO, &g_saved_modes) == 0;
}

void set_leave_sequence(const std::string& leave_sequence) {
  g_leave_length = 0;
  const std::size_t length = std::min(leave_sequence.size(), sizeof g_leave);
  std::memcpy(g_leave, leave_sequence.data(), length);
  g_leave_length = length;
}

void arm_restore() {
  if (g_armed) return;
  g_armed = 1;
  if (g_action_id < 0) g_action_id = signal_owner().add(&on_ending_signal, 0);
  struct sigaction resize {};
  resize.sa_handler = on_resize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, &g_previous_winch);
}

void disarm_restore() {
  if (!g_armed) return;
  if (g_action_id >= 0) signal_owner().remove(g_action_id);
  g_action_id = -1;
  sigaction(SIGWINCH, &g_previous_winch, nullptr);
  g_armed = 0;
  if (g_modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
}

bool take_resize() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

}  // namespace platform::terminal
