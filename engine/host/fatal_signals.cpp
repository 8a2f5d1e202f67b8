#include "engine/host/fatal_signals.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace host::fatal_signals {
namespace {

// SIGPIPE: standard output's reader went away (luxo --export=- ... | head).
constexpr std::array<int, 5> k_ending_signals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int k_slots = 16;

// The list: slots that are empty (null) or hold an action. Written by add
// and remove, read by the handler; lock-free, so the handler may walk it
// at any moment.
struct Slot {
  std::atomic<Action> action{nullptr};
  std::atomic<bool> caught{false};
};
Slot g_slots[k_slots];

bool caught_signal(int signal_number) {
  return signal_number == SIGINT || signal_number == SIGTERM;
}

void on_ending_signal(int signal_number) {
  const int saved = errno;
  if (caught_signal(signal_number)) {
    bool caught = false;
    for (Slot& slot : g_slots) {
      const Action action = slot.action.load();
      if (action && slot.caught.load()) {
        action(signal_number);
        caught = true;
      }
    }
    if (caught) {
      errno = saved;
      return;
    }
  }
  for (Slot& slot : g_slots) {
    const Action action = slot.action.load();
    if (action && !slot.caught.load()) action(signal_number);
  }
  // The signal is blocked while its handler runs: raised now, it ends the
  // program with the default action as soon as the handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal_number, &fallback, nullptr);
  ::raise(signal_number);
  errno = saved;
}

void install_handlers() {
  static const bool installed = [] {
    struct sigaction ours {};
    ours.sa_handler = on_ending_signal;
    sigemptyset(&ours.sa_mask);
    for (const int signal_number : k_ending_signals) sigaddset(&ours.sa_mask, signal_number);
    for (const int signal_number : k_ending_signals) {
      struct sigaction current {};
      ::sigaction(signal_number, nullptr, &current);
      if (current.sa_handler == SIG_IGN && (current.sa_flags & SA_SIGINFO) == 0) continue;
      ::sigaction(signal_number, &ours, nullptr);
    }
    return true;
  }();
  (void)installed;
}

}  // namespace

int add(Action action, Course course) {
  if (!action) return -1;
  install_handlers();
  static std::mutex adding;
  const std::lock_guard lock(adding);
  for (int id = 0; id < k_slots; ++id) {
    Slot& slot = g_slots[id];
    if (slot.action.load() != nullptr) continue;
    // The course is set before the action shows, so the handler never sees
    // a caught action as one that ends.
    slot.caught.store(course == Course::caught);
    slot.action.store(action);
    return id;
  }
  return -1;
}

void remove(int id) {
  if (id < 0 || id >= k_slots) return;
  g_slots[id].action.store(nullptr);
}

std::span<const int> ending_signals() {
  return k_ending_signals;
}

bool handles(int signal_number) {
  struct sigaction current {};
  if (::sigaction(signal_number, nullptr, &current) != 0) return false;
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == on_ending_signal;
}

void ignore_file_size_signal() {
  static const bool ignored = [] {
    struct sigaction current {};
    ::sigaction(SIGXFSZ, nullptr, &current);
    if (current.sa_handler == SIG_DFL && (current.sa_flags & SA_SIGINFO) == 0)
      ::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

}  // namespace host::fatal_signals
