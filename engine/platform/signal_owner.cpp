/*
 * Wraps the host's fatal signal list in a C table of two functions and chooses the table that
 * signal_owner() gives. While the stored pointer is null, that is the table built here, so callers
 * get a reference without a null test.
 */
#include "engine/platform/signal_owner.h"

#include <atomic>

#include "engine/host/fatal_signals.h"

namespace platform {
namespace {

int add_action(luxo_signal_action action, int caught) {
  return host::fatal_signals::add(
      action, caught ? host::fatal_signals::Course::caught : host::fatal_signals::Course::ends);
}

void remove_action(int id) {
  host::fatal_signals::remove(id);
}

const luxo_signal_owner k_program_owner = {&add_action, &remove_action};

std::atomic<const luxo_signal_owner*> g_connected{nullptr};

}  // namespace

const luxo_signal_owner* program_signal_owner() {
  return &k_program_owner;
}

void connect_signal_owner(const luxo_signal_owner* owner) {
  // Stores the pointer, not the table, so the table must outlive its use.
  g_connected.store(owner);
}

const luxo_signal_owner& signal_owner() {
  const luxo_signal_owner* connected = g_connected.load();
  return connected ? *connected : k_program_owner;
}

}  // namespace platform
