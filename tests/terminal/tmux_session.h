// A program run in a terminal of a private tmux server: keys are sent with
// send-keys, the screen read back with capture-pane.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace terminal_test {

// The tmux program on the PATH, if there is one.
std::optional<std::string> find_tmux();

class TmuxSession {
 public:
  // Runs `command` (a shell command line) in a new detached session of a
  // tmux server whose socket lives in `dir`, in a window of the given size.
  TmuxSession(std::string tmux, const std::filesystem::path& dir, const std::string& command,
              int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux name (Enter, F1, C-Home, M-d, ...), one send-keys call.
  void keys(const std::vector<std::string>& names);
  // Text typed literally.
  void type(const std::string& text);
  void resize(int columns, int rows);

  // The visible screen, one string per row, trailing blanks removed.
  std::vector<std::string> screen();
  // The visible screen with the colours as escape sequences, as tmux
  // writes them.
  std::string screen_with_colours();
  // Waits until some row of the screen contains `text`, or the rows joined
  // (for text wrapped at the right edge); false on timeout.
  bool wait_for(const std::string& text, int timeout_ms = 10000);
  // Waits until no row of the screen contains `text`; false on timeout.
  bool wait_until_gone(const std::string& text, int timeout_ms = 10000);
  // Writes bytes straight to the pane's terminal, behind the program's
  // back, as another program or a stray message would.
  void scribble(const std::string& bytes);
  // A tmux format evaluated for the pane, e.g. "#{alternate_on}".
  std::string pane_format(const std::string& format);

 private:
  std::string run(std::vector<std::string> args);

  std::string tmux_;
  std::string socket_;
};

// The first child process of `parent`, or 0.
int child_pid(int parent);

// Waits until `path` exists and has content; false on timeout.
bool wait_for_file(const std::filesystem::path& path, int timeout_ms = 10000);

}  // namespace terminal_test
