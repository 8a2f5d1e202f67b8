// The one owner of the ending signals: its list of actions, the course a
// signal takes after them, and actions added through the modules' C table.
// Each case runs in a child process, which the signal ends.
#include "engine/platform/signal_owner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "engine/host/fatal_signals.h"

namespace {

namespace signals = host::fatal_signals;

// What the actions of a child wrote, one letter each, and how it ended.
struct Ending {
  std::string written;
  bool signalled = false;
  int signal_number = 0;
  int status = -1;
};

int g_pipe = -1;

template <char Letter>
void note(int) {
  const char letter = Letter;
  ssize_t ignored = ::write(g_pipe, &letter, 1);
  (void)ignored;
}

// Runs body in a child, which then ends with status 0 unless a signal ended it.
Ending in_child(const std::function<void()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    g_pipe = fds[1];
    body();
    ::_exit(0);
  }
  ::close(fds[1]);
  Ending ending;
  char buffer[64];
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    ending.written.append(buffer, got);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ending.signalled = WIFSIGNALED(status);
  if (ending.signalled) ending.signal_number = WTERMSIG(status);
  if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
  return ending;
}

TEST(FatalSignals, ActionsRunAndThenTheSignalEndsTheProgram) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    const Ending ending = in_child([&] {
      // No core file of SIGQUIT.
      const struct rlimit no_core = {0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      signals::add(&note<'a'>);
      const int removed = signals::add(&note<'x'>);
      signals::add(&note<'b'>);
      signals::remove(removed);
      ::raise(signal_number);
    });
    EXPECT_TRUE(ending.signalled);
    EXPECT_EQ(ending.signal_number, signal_number);
    EXPECT_EQ(ending.written, "ab");
  }
}

TEST(FatalSignals, AFullListRefusesAndAFreedSlotIsUsedAgain) {
  const Ending ending = in_child([] {
    int last = -1;
    int added = 0;
    while ((last = signals::add(&note<'a'>)) >= 0) ++added;
    if (added < 4) ::_exit(10);
    signals::remove(added - 1);
    if (signals::add(&note<'b'>) != added - 1) ::_exit(11);
    if (signals::add(&note<'c'>) != -1) ::_exit(12);
  });
  EXPECT_FALSE(ending.signalled);
  EXPECT_EQ(ending.status, 0);
}

// The window's action: SIGINT and SIGTERM only note the close, no action
// that ends runs, and the program goes on; SIGHUP still ends it.
TEST(FatalSignals, ACaughtActionKeepsTheProgramGoingOnInterruptAndTerminate) {
  const Ending caught = in_child([] {
    signals::add(&note<'e'>);
    const int window = signals::add(&note<'w'>, signals::Course::caught);
    ::raise(SIGTERM);
    ::raise(SIGINT);
    signals::remove(window);
    ::raise(SIGTERM);
  });
  EXPECT_TRUE(caught.signalled);
  EXPECT_EQ(caught.signal_number, SIGTERM);
  EXPECT_EQ(caught.written, "wwe");

  const Ending hung_up = in_child([] {
    signals::add(&note<'e'>);
    signals::add(&note<'w'>, signals::Course::caught);
    ::raise(SIGHUP);
  });
  EXPECT_TRUE(hung_up.signalled);
  EXPECT_EQ(hung_up.signal_number, SIGHUP);
  EXPECT_EQ(hung_up.written, "e");
}

TEST(FatalSignals, ASignalStartedIgnoredStaysIgnored) {
  const Ending ending = in_child([] {
    ::signal(SIGHUP, SIG_IGN);
    signals::add(&note<'a'>);
    if (signals::handles(SIGHUP) || !signals::handles(SIGTERM)) ::_exit(10);
    ::raise(SIGHUP);
  });
  EXPECT_FALSE(ending.signalled);
  EXPECT_EQ(ending.status, 0);
  EXPECT_EQ(ending.written, "");
}

// A module's action (through the C table) and the program's own, added and
// removed in either order: removing one leaves the other's in force, as no
// handler is put back over another.
TEST(FatalSignals, ModuleAndProgramActionsOutliveEachOthersRemoval) {
  const luxo_signal_owner& owner = *platform::program_signal_owner();
  const struct {
    const char* what;
    std::function<void()> body;
  } cases[] = {
      {"the module's first, then removed",
       [&] {
         const int module = owner.add(&note<'m'>, 0);
         signals::add(&note<'p'>);
         owner.remove(module);
       }},
      {"the program's first, the module's removed",
       [&] {
         signals::add(&note<'p'>);
         const int module = owner.add(&note<'m'>, 0);
         owner.remove(module);
       }},
      {"a window's caught action removed",
       [&] {
         const int window = owner.add(&note<'m'>, 1);
         signals::add(&note<'p'>);
         owner.remove(window);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Ending ending = in_child([&] {
      c.body();
      if (!signals::handles(SIGTERM)) ::_exit(10);
      ::raise(SIGTERM);
    });
    EXPECT_TRUE(ending.signalled);
    EXPECT_EQ(ending.signal_number, SIGTERM);
    EXPECT_EQ(ending.written, "p");
  }
}

// Code linked into the program reaches the program's owner; a module
// reaches the one it was handed.
TEST(FatalSignals, SignalOwnerIsTheConnectedOneElseTheProgramsOwn) {
  EXPECT_EQ(&platform::signal_owner(), platform::program_signal_owner());
  const Ending ending = in_child([] {
    static int added = 0;
    static const luxo_signal_owner other = {[](luxo_signal_action, int) { return ++added; },
                                            [](int) {}};
    platform::connect_signal_owner(&other);
    if (&platform::signal_owner() != &other) ::_exit(10);
    if (platform::signal_owner().add(&note<'a'>, 0) != 1 || added != 1) ::_exit(11);
  });
  EXPECT_FALSE(ending.signalled);
  EXPECT_EQ(ending.status, 0);
}

}  // namespace
