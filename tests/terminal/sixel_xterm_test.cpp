// The graphics screens as Sixel pixels in a real terminal: the viewer run in
// xterm emulating a VT340 under a virtual X server, its output stream
// decoded by sixel2png and the terminal window's pixels, both compared with
// the headless snapshot of the same screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <thread>

#include "engine/format/png_writer.h"
#include "support/process.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

bool on_path(const std::string& program) {
  return fs::exists("/usr/bin/" + program) || fs::exists("/usr/local/bin/" + program);
}

// Starts a program with extra environment; its process id.
pid_t spawn(const std::vector<std::string>& args, const std::string& display = "",
            int keep_fd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    setsid();
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    (void)keep_fd;
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// A virtual X server on a display number of its own.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                  "-nolisten", "tcp"},
                 "", fds[1]);
    close(fds[1]);
    std::string number;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

bool wait_until(const std::function<bool()>& done, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

format::RgbImage read_png(const fs::path& path) {
  const auto bytes = test_support::read_bytes(path);
  auto image = format::decode_png_rgb(std::span<const uint8_t>(bytes.data(), bytes.size()));
  return image ? image.value() : format::RgbImage{};
}

const uint8_t* pixel(const format::RgbImage& image, int x, int y) {
  return &image.rgb[3 * (static_cast<std::size_t>(y) * image.width + x)];
}

bool same_pixel(const uint8_t* a, const uint8_t* b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

TEST(SixelInXterm, TheViewerShowsThePictureAsPixelsEqualToTheSnapshot) {
  if (!LUXO_TERMINAL_BUILT) GTEST_SKIP() << "this build has no terminal display (no ncursesw)";
  for (const char* tool : {"Xvfb", "xterm", "sixel2png", "import", "script"}) {
    if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  TempDir dir;
  fs::copy_file(fs::path(SAMPLES_DIR) / "RINGS.MAC", dir.path() / "RINGS.MAC");
  const fs::path log = dir.path() / "out.log";
  const fs::path snaps = dir.path() / "snaps";
  fs::create_directory(snaps);
  // The picture stays up for a while after the snapshot (a delay holds
  // only before a key).
  test_support::write_text(
      dir.path() / "run.sh",
      "LC_ALL=C.UTF-8 script -q -f -c \"'" + std::string(LUXO_BINARY) +
          "' --display=terminal --mount=C:'" + dir.str() +
          "' --keys='Space \\\"rings\\\" Enter Snap Delay:10000 Esc' --snap-dir='" +
          snaps.string() + "'\" '" + log.string() + "'\n");
  const pid_t xterm = spawn({"xterm", "-ti", "vt340", "-geometry", "100x35", "-fn", "fixed", "-e",
                             "sh", (dir.path() / "run.sh").string()},
                            display.name());
  const auto stream = [&] { return test_support::read_text(log); };
  const bool shown = wait_until(
      [&] {
        const std::string s = fs::exists(log) ? stream() : "";
        const auto start = s.rfind("\x1bP");
        return start != std::string::npos && s.find("\x1b\\", start) != std::string::npos &&
               fs::exists(snaps / "0001.png");
      },
      15000);
  ASSERT_TRUE(shown) << "no Sixel image came";

  // The stream's image, decoded.
  const std::string s = stream();
  const auto start = s.rfind("\x1bP");
  const auto end = s.find("\x1b\\", start);
  test_support::write_text(dir.path() / "image.six", s.substr(start, end + 2 - start));
  const auto decode = test_support::run_program(
      "/usr/bin/env", {"sixel2png", "-i", (dir.path() / "image.six").string(), "-o",
                       (dir.path() / "image.png").string()});
  ASSERT_EQ(decode.status, 0) << decode.err;
  const format::RgbImage image = read_png(dir.path() / "image.png");
  const format::RgbImage snapshot = read_png(snaps / "0001.png");
  ASSERT_GT(image.width, 0);
  ASSERT_EQ(snapshot.width, 640);
  ASSERT_EQ(snapshot.height, 200);
  // 4:3, as tall as 34 rows of 13 pixels allow (the last row is left free).
  EXPECT_EQ(image.width, 589);
  EXPECT_EQ(image.height, 441);

  // Undo the scaling: each image pixel is the snapshot pixel under its centre.
  int wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    const int sy = (2 * y + 1) * snapshot.height / (2 * image.height);
    for (int x = 0; x < image.width; ++x) {
      const int sx = (2 * x + 1) * snapshot.width / (2 * image.width);
      wrong += !same_pixel(pixel(image, x, y), pixel(snapshot, sx, sy));
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels of the decoded stream that differ from the snapshot";

  // The terminal window shows the same pixels somewhere near the screen's
  // top-left corner (the window's place and border), once xterm drew them.
  const fs::path shot = dir.path() / "shot.png";
  format::RgbImage screen;
  const auto locate = [&]() -> std::optional<std::pair<int, int>> {
    for (int oy = 0; oy < 64; ++oy) {
      for (int ox = 0; ox < 64; ++ox) {
        if (ox + image.width > screen.width || oy + image.height > screen.height) continue;
        bool differ = false;
        for (int y = 0; y < image.height && !differ; y += 7) {
          for (int x = 0; x < image.width && !differ; x += 3)
            differ = !same_pixel(pixel(image, x, y), pixel(screen, ox + x, oy + y));
        }
        if (!differ) return std::pair{ox, oy};
      }
    }
    return std::nullopt;
  };
  std::optional<std::pair<int, int>> at;
  for (int tries = 0; tries < 40 && !at; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const pid_t import = spawn({"import", "-window", "root", shot.string()}, display.name());
    waitpid(import, nullptr, 0);
    screen = read_png(shot);
    at = locate();
  }
  // The viewer (under sh and script under xterm) is ended, and all with it.
  int viewer = xterm;
  for (int level = 0; level < 3 && viewer != 0; ++level) viewer = terminal_test::child_pid(viewer);
  if (viewer != 0) kill(viewer, SIGTERM);
  waitpid(xterm, nullptr, 0);
  ASSERT_TRUE(at) << "the image is not on the screen";
  int differ = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x)
      differ += !same_pixel(pixel(image, x, y), pixel(screen, at->first + x, at->second + y));
  }
  EXPECT_EQ(differ, 0) << "screen pixels that differ from the image";
}

}  // namespace
