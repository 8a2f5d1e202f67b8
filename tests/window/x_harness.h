// What the window tests need around the program under test: a private X
// server (Xvfb on a free display), the program's window found by its
// process, screenshots, key presses and the close button.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

namespace window_test {

using namespace std::chrono_literals;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const {  // 0xRRGGBB
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
};

// Xvfb with one 1280 x 1024 screen, stopped with the object.
class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Empty when the server runs; else why it could not start.
  const std::string& failure() const { return failure_; }
  std::string display_name() const { return ":" + std::to_string(number_); }

  // The top-level window of process pid, once it is mapped (0: none in time).
  unsigned long find_window(pid_t pid, std::chrono::milliseconds timeout = 20s);
  std::optional<Image> capture(unsigned long window);
  std::pair<int, int> window_size(unsigned long window);
  // The smallest size the window asks a window manager to allow.
  std::pair<int, int> minimum_size(unsigned long window);
  // The width and height of the window's icon (0, 0: none).
  std::pair<int, int> icon_size(unsigned long window);
  // The window's title (its _NET_WM_NAME, UTF-8; empty: none).
  std::string title(unsigned long window);
  // Whether the mouse pointer shows anything where it is.
  bool pointer_visible();
  // The window's top left corner on the screen.
  std::pair<int, int> window_position(unsigned long window);
  // Moves the window to the top left and gives it this size.
  void resize(unsigned long window, int width, int height);
  void focus(unsigned long window);
  // Drops a host file on the window by drag and drop; true once the
  // window has taken it.
  bool drop_file(unsigned long window, const std::string& host_path);
  // Asks the window to close, as the close button of a window manager does.
  void close(unsigned long window);

  // Xvfb has no window manager; from now on a thread does the one thing of
  // one that the tests need: it grants and ends full screen when a window
  // asks for it (covering the whole screen, then back to the old place). It
  // names itself on the root window as a window manager does.
  void serve_full_screen();

 private:
  void full_screen_loop();

  std::thread full_screen_thread_;
  std::atomic<bool> stopping_{false};
  pid_t pid_ = -1;
  int number_ = -1;
  void* display_ = nullptr;  // Display*
  std::string failure_;
};

// A program running in the background with its output in a file.
class Program {
 public:
  // Runs in folder cwd (empty: the test's own).
  Program(const std::string& binary, const std::vector<std::string>& args,
          const std::vector<std::string>& env, const std::string& cwd = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  // The exit status once the program has ended (-1 for a signal), or
  // nothing when it still runs after the timeout.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  std::string output() const { return test_support::read_text(dir_.path() / "out"); }
  std::string errors() const { return test_support::read_text(dir_.path() / "err"); }
  // The lines of the output that start with prefix, waiting until there are
  // at least count of them or the timeout passes.
  std::vector<std::string> lines(const std::string& prefix, std::size_t count,
                                 std::chrono::milliseconds timeout) const;
  // Processor time the program has used so far, all threads.
  double cpu_seconds() const;

 private:
  test_support::TempDir dir_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Runs xdotool with its arguments on the display; false when it failed.
bool xdotool(const XServer& server, const std::vector<std::string>& args);

// Waits until path exists (a snapshot written by the program).
bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds timeout = 20s);

// The environment of a program under test: the private display, X11, no
// sound device, and no leak checking at exit.
std::vector<std::string> program_env(const XServer& server);

}  // namespace window_test
