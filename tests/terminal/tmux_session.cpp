/*
 * Drives a program inside a detached tmux server by starting the tmux client anew for each action.
 * The constructor picks a socket and starts a session there, and later calls go through run, which
 * adds the same socket to their arguments. Waiting is done by polling every 50 ms, and the
 * destructor kills the server.
 */
#include "tmux_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/process.h"

namespace terminal_test {
namespace {

void pause_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

std::optional<std::string> find_tmux() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH entry means the current directory: "/bin::/opt" tries /bin/tmux, ./tmux, then
    // /opt/tmux.
    const std::string candidate = (dir.empty() ? "." : dir) + "/tmux";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

TmuxSession::TmuxSession(std::string tmux, const std::filesystem::path& dir,
                         const std::string& command, int columns, int rows)
    : tmux_(std::move(tmux)) {
  // A server of its own for each session: one that is still shutting down
  // must not take the next session's commands.
  static int sessions = 0;
  socket_ = (dir / ("tmux-" + std::to_string(++sessions) + ".sock")).string();
  // "-f /dev/null" keeps the user's tmux configuration from changing the result. The session name
  // "test" is the target that the other commands name.
  run({"-f", "/dev/null", "new-session", "-d", "-s", "test", "-x", std::to_string(columns), "-y",
       std::to_string(rows), command});
}

TmuxSession::~TmuxSession() {
  run({"kill-server"});
}

std::string TmuxSession::run(std::vector<std::string> args) {
  // A test run from inside tmux must not talk to that tmux.
  std::vector<std::string> full = {"-u", "TMUX", tmux_, "-S", socket_};
  full.insert(full.end(), args.begin(), args.end());
  return test_support::run_program("/usr/bin/env", full).out;
}

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"send-keys", "-t", "test"};
  args.insert(args.end(), names.begin(), names.end());
  run(args);
}

void TmuxSession::type(const std::string& text) {
  // With -l tmux does not look up key names, so "Enter" types five letters here but presses a key
  // in keys.
  run({"send-keys", "-t", "test", "-l", text});
}

void TmuxSession::resize(int columns, int rows) {
  run({"resize-window", "-t", "test", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::vector<std::string> TmuxSession::screen() {
  std::istringstream text(run({"capture-pane", "-p", "-t", "test"}));
  std::vector<std::string> rows;
  std::string row;
  while (std::getline(text, row)) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // A blank row is kept as an empty string, so an index stays the row's number.
    rows.push_back(row);
  }
  return rows;
}

std::string TmuxSession::screen_with_colours() {
  return run({"capture-pane", "-p", "-e", "-t", "test"});
}

bool TmuxSession::wait_for(const std::string& text, int timeout_ms) {
  // Only the pauses are counted, not the time tmux takes: a timeout of 100 gives three looks at
  // the screen, at 0, 50 and 100.
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    std::string joined;
    for (const std::string& row : screen()) {
      if (row.find(text) != std::string::npos) return true;
      joined += row;
    }
    // Text cut by the right edge is whole in no row: "file na" and "me" match "file name" only
    // when joined.
    if (joined.find(text) != std::string::npos) return true;
    pause_ms(50);
  }
  return false;
}

bool TmuxSession::wait_until_gone(const std::string& text, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    bool found = false;
    for (const std::string& row : screen()) found = found || row.find(text) != std::string::npos;
    if (!found) return true;
    pause_ms(50);
  }
  return false;
}

void TmuxSession::scribble(const std::string& bytes) {
  // Output written to the pane's tty device reaches tmux without passing through the program. The
  // stream is flushed when it closes on return.
  std::ofstream tty(pane_format("#{pane_tty}"), std::ios::binary);
  tty << bytes;
}

std::string TmuxSession::pane_format(const std::string& format) {
  std::string out = run({"display-message", "-p", "-t", "test", format});
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

int child_pid(int parent) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process can end between the listing and this read, so a failure only skips it.
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold blanks, so read after ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    // For "12 (a) b) S 7" the last ')' leaves " S 7", which gives the parent 7.
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) return std::stoi(name);
  }
  return 0;
}

bool wait_for_file(const std::filesystem::path& path, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    std::error_code ec;
    // On error file_size returns the largest value, which is above 0, so ec must be checked as
    // well.
    if (std::filesystem::file_size(path, ec) > 0 && !ec) return true;
    pause_ms(50);
  }
  return false;
}

}  // namespace terminal_test
