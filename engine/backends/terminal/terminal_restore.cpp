#include "engine/backends/terminal/terminal_restore.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::terminal {
namespace {

constexpr std::array<int, 4> k_ending_signals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Everything the handlers touch is set up before they are installed.
struct termios g_saved_modes;
bool g_modes_saved = false;
char g_leave[512];
volatile std::size_t g_leave_length = 0;
volatile sig_atomic_t g_armed = 0;
volatile sig_atomic_t g_resized = 0;
struct sigaction g_previous[k_ending_signals.size()];
struct sigaction g_previous_winch;

// Only async-signal-safe calls: write, tcsetattr, sigaction, raise. The
// raised signal then takes the course it had before (a handler that removes
// unfinished files, or the default), and the program ends as it asks.
void on_ending_signal(int signal_number) {
  if (g_armed) {
    g_armed = 0;
    ssize_t ignored = write(STDOUT_FILENO, g_leave, g_leave_length);
    (void)ignored;
    if (g_modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
  }
  for (std::size_t i = 0; i < k_ending_signals.size(); ++i) {
    if (k_ending_signals[i] == signal_number) sigaction(signal_number, &g_previous[i], nullptr);
  }
  raise(signal_number);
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
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  // A signal the program was started to ignore (nohup, a background job)
  // stays ignored.
  for (std::size_t i = 0; i < k_ending_signals.size(); ++i) {
    sigaction(k_ending_signals[i], nullptr, &g_previous[i]);
    if (g_previous[i].sa_handler != SIG_IGN) sigaction(k_ending_signals[i], &action, nullptr);
  }
  struct sigaction resize {};
  resize.sa_handler = on_resize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, &g_previous_winch);
}

void disarm_restore() {
  if (!g_armed) return;
  for (std::size_t i = 0; i < k_ending_signals.size(); ++i)
    sigaction(k_ending_signals[i], &g_previous[i], nullptr);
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
