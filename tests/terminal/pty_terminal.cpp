/*
 * Starts a program on the far side of a pseudo-terminal and plays the terminal from the master
 * side. There is no reader thread: output is collected, and questions answered, only while one of
 * the waiting methods runs, since they all go through read_once, which appends to output_ and then
 * calls answer. The output is kept whole, so searches and scanned_ are offsets from the program's
 * first byte.
 */
#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace terminal_test {
namespace {

int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PtyTerminal::PtyTerminal(const std::string& binary, const std::vector<std::string>& args,
                         int columns, int rows, int pixel_width, int pixel_height,
                         PtyAnswers answers, const std::string& term)
    : answers_(std::move(answers)) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  const std::string slave = ptsname(master_);
  struct winsize size {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_xpixel = static_cast<unsigned short>(pixel_width);
  size.ws_ypixel = static_cast<unsigned short>(pixel_height);
  // Set before the fork, so the program finds the size in place from its first query.
  ioctl(master_, TIOCSWINSZ, &size);
  pid_ = fork();
  if (pid_ == 0) {
    // A new session has no controlling terminal, which TIOCSCTTY below requires of its caller.
    setsid();
    const int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0) _exit(127);
    ioctl(fd, TIOCSCTTY, 0);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    if (fd > 2) close(fd);
    close(master_);
    if (term.empty()) {
      unsetenv("TERM");
    } else {
      setenv("TERM", term.c_str(), 1);
    }
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
}

PtyTerminal::~PtyTerminal() {
  // A status_ of -1 means the child has not been reaped by wait_for_exit; a zero from waitpid
  // means it still runs, so it is killed and then reaped to leave no zombie.
  if (pid_ > 0 && status_ == -1 && waitpid(pid_, nullptr, WNOHANG) == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtyTerminal::answer() {
  // Questions are looked for from where the last look ended, a few bytes
  // back for one cut in two.
  const std::size_t from = scanned_ > 8 ? scanned_ - 8 : 0;
  for (const auto& [question, reply] :
       {std::pair{std::string("\x1b[14t"), answers_.text_area},
        std::pair{std::string("\x1b[c"), answers_.device_attributes}}) {
    for (std::size_t at = output_.find(question, from); at != std::string::npos;
         at = output_.find(question, at + 1)) {
      // Skips a question that was already complete at the last look. With scanned_ at 100, the
      // five-byte ESC [ 14 t found at 95 ends at 100 and is old; at 96 it ends at 101, was cut in
      // two before, and is answered now.
      if (at + question.size() <= scanned_ || reply.empty()) continue;
      type(reply);
    }
  }
  scanned_ = output_.size();
}

bool PtyTerminal::read_once(int timeout_ms) {
  if (master_ < 0) return false;
  struct pollfd input {
    master_, POLLIN, 0
  };
  // A timeout counts as still open: false is kept for the end of the terminal.
  if (poll(&input, 1, timeout_ms) <= 0) return true;
  char buffer[4096];
  const ssize_t got = read(master_, buffer, sizeof buffer);
  if (got <= 0) return false;  // EIO: the program closed the terminal
  output_.append(buffer, static_cast<std::size_t>(got));
  answer();
  return true;
}

bool PtyTerminal::read_until_quiet(int quiet_ms, int timeout_ms) {
  const int64_t deadline = now_ms() + timeout_ms;
  int64_t last_change = now_ms();
  while (now_ms() < deadline) {
    const std::size_t before = output_.size();
    if (!read_once(10)) return false;
    if (output_.size() != before) last_change = now_ms();
    if (now_ms() - last_change >= quiet_ms) return true;
  }
  return true;
}

bool PtyTerminal::read_until(const std::string& text, int timeout_ms) {
  const int64_t deadline = now_ms() + timeout_ms;
  while (output_.find(text) == std::string::npos) {
    if (now_ms() >= deadline || !read_once(10)) return output_.find(text) != std::string::npos;
  }
  return true;
}

void PtyTerminal::type(const std::string& bytes) {
  if (master_ >= 0 && write(master_, bytes.data(), bytes.size()) < 0) return;
}

int PtyTerminal::wait_for_exit(int timeout_ms) {
  const int64_t deadline = now_ms() + timeout_ms;
  while (status_ == -1 && pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // An end by a signal gives 128, whichever signal it was.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      break;
    }
    if (now_ms() >= deadline) return -1;
    // Keeps draining while waiting, or a program with much to write would block on a full terminal
    // buffer and not exit.
    read_once(10);
  }
  return status_;
}

}  // namespace terminal_test
