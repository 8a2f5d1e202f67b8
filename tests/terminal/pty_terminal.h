// A program run on a pseudo-terminal that the test itself plays the
// terminal of: it reads everything the program writes, answers the
// program's questions as a given terminal would and types keys.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace terminal_test {

// What the played terminal says to a question, or nothing to leave it
// unanswered.
struct PtyAnswers {
  std::string device_attributes;  // to ESC [ c
  std::string text_area;          // to ESC [ 14 t
};

class PtyTerminal {
 public:
  // Runs binary with args (TERM=term, a UTF-8 locale) on a new
  // pseudo-terminal of columns x rows cells and the given size in pixels
  // (0 when the terminal does not tell it). An empty term leaves TERM unset.
  PtyTerminal(const std::string& binary, const std::vector<std::string>& args, int columns,
              int rows, int pixel_width, int pixel_height, PtyAnswers answers,
              const std::string& term = "xterm-256color");
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Reads (and answers) for up to timeout_ms, or until the output has
  // been still for quiet_ms; false once the program closed the terminal.
  bool read_until_quiet(int quiet_ms, int timeout_ms);
  // Reads until the output contains `text`; false on timeout.
  bool read_until(const std::string& text, int timeout_ms);
  void type(const std::string& bytes);
  // Everything the program wrote so far.
  const std::string& output() const { return output_; }
  // Waits for the program to end: its exit status, or -1.
  int wait_for_exit(int timeout_ms);

 private:
  // One read of what is there within timeout_ms; false at the end.
  bool read_once(int timeout_ms);
  void answer();

  pid_t pid_ = -1;
  int master_ = -1;
  PtyAnswers answers_;
  std::string output_;
  std::size_t scanned_ = 0;
  int status_ = -1;
};

}  // namespace terminal_test
