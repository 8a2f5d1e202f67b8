// The one owner of the signals that end a program (interrupt, quit,
// terminate, hang-up, a broken pipe). Whoever must do something when one
// comes (remove unfinished files, put the terminal back, close the window)
// adds an action to its list instead of installing a handler of its own,
// so that no one's handler replaces another's and no release puts back a
// handler that another installed. The handlers are installed with the first action and
// stay; once the actions have run, the signal ends the program with its
// default action, so the exit status says which signal it was.
//
// A display module, with its own copy of this code, reaches the program's
// list through the module's table (engine/platform/signal_owner.h), never
// through its copy.
#pragma once

#include <span>

namespace host::fatal_signals {

// Runs inside the signal handler, with the ending signals blocked: only
// async-signal-safe calls and lock-free atomics.
using Action = void (*)(int signal_number);

enum class Course {
  // The action runs, then the signal ends the program.
  ends,
  // SIGINT and SIGTERM do not end the program while an action of this
  // course is listed: it notes the signal, and the program ends through
  // its own exit (the window's close). No other action runs for them then.
  caught,
};

// Adds an action; the handlers are installed with the first one. The id to
// remove it with, or -1 when the list is full. A signal the program was
// started to ignore (nohup) stays ignored.
int add(Action action, Course course = Course::ends);
// Takes the action out of the list; the handlers stay.
void remove(int id);

// The signals the owner handles: SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE.
std::span<const int> ending_signals();

// Whether the handler now in place for `signal_number` is the owner's.
bool handles(int signal_number);

// A write past the file-size limit (ulimit -f) fails with EFBIG ("file too
// large") instead of ending the program with SIGXFSZ. Called before the
// first output is written; create_temp calls it.
void ignore_file_size_signal();

}  // namespace host::fatal_signals
