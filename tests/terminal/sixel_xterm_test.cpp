// The graphics screens as Sixel pixels in a real terminal: the programs run
// in xterm emulating a VT340 under a virtual X server, their output stream
// decoded (by sixel2png, and the changes sent after a whole image painted
// over it) and the terminal window's pixels, both compared with the
// headless snapshot of the same screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <thread>

#include "engine/backends/terminal/multiplexer.h"
#include "engine/format/png_writer.h"
#include "sixel_decode.h"
#include "support/process.h"
#include "support/tools.h"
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

format::Image read_png(const fs::path& path) {
  const auto bytes = test_support::read_bytes(path);
  auto image = format::decode_png_rgb(std::span<const uint8_t>(bytes.data(), bytes.size()));
  return image ? image.value() : format::Image{};
}

const uint8_t* pixel(const format::Image& image, int x, int y) {
  return &image.samples[3 * (static_cast<std::size_t>(y) * image.width + x)];
}

bool same_pixel(const uint8_t* a, const uint8_t* b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Sends SIGTERM to every process with `argument` among its arguments, as
// script passes it on (the test's own temporary paths make it unique).
void end_processes_with_argument(const std::string& argument) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream file(entry.path() / "cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    // script -c takes the program's command line as one argument.
    if (cmdline.find(argument) != std::string::npos && std::stoi(name) != getpid())
      kill(std::stoi(name), SIGTERM);
  }
}

// A program run in xterm as a VT340 (Sixel graphics), in a 100 x 35
// window with the 6 x 13 font, its output recorded by script.
class ProgramInXterm {
 public:
  // Runs `binary` with `args` and the key script `keys` (its quotes as
  // they are typed on a command line), snapshots into snaps().
  // With `tmux_conf`, the program runs in tmux (with that configuration)
  // in xterm.
  ProgramInXterm(const VirtualDisplay& display, const std::string& binary, const std::string& args,
                 const std::string& keys, const std::string& tmux_conf = "") {
    log_ = dir_.path() / "out.log";
    snaps_ = dir_.path() / "snaps";
    fs::create_directory(snaps_);
    std::string quoted_keys;
    for (char ch : keys) quoted_keys += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    test_support::write_text(dir_.path() / "run.sh", "LC_ALL=C.UTF-8 script -q -f -c \"'" + binary +
                                                         "' --display=terminal " + args +
                                                         " --keys='" + quoted_keys +
                                                         "' --snap-dir='" + snaps_.string() +
                                                         "'\" '" + log_.string() + "'\n");
    std::string script = (dir_.path() / "run.sh").string();
    if (!tmux_conf.empty()) {
      tmux_socket_ = (dir_.path() / "tmux.sock").string();
      test_support::write_text(dir_.path() / "tmux.conf", tmux_conf);
      test_support::write_text(dir_.path() / "tmux.sh", "exec tmux -S '" + tmux_socket_ + "' -f '" +
                                                            (dir_.path() / "tmux.conf").string() +
                                                            "' new-session \"sh '" + script +
                                                            "'; sleep 600\"\n");
      script = (dir_.path() / "tmux.sh").string();
    }
    xterm_ =
        spawn({"xterm", "-ti", "vt340", "-geometry", "100x35", "-fn", "fixed", "-e", "sh", script},
              display.name());
  }
  ~ProgramInXterm() {
    // The program is ended first: script keeps it on a terminal of its own,
    // so neither the end of xterm nor of tmux reaches it, and it would stay
    // in its last delay for minutes after the test.
    end_processes_with_argument("--snap-dir='" + snaps_.string() + "'");
    if (!tmux_socket_.empty())
      test_support::run_program("/usr/bin/env", {"tmux", "-S", tmux_socket_, "kill-server"});
    waitpid(xterm_, nullptr, 0);
  }
  ProgramInXterm(const ProgramInXterm&) = delete;
  ProgramInXterm& operator=(const ProgramInXterm&) = delete;

  const TempDir& dir() const { return dir_; }
  const fs::path& snaps() const { return snaps_; }
  // What the program wrote, with what it passed through tmux unwrapped.
  std::string stream() const {
    const std::string s = fs::exists(log_) ? test_support::read_text(log_) : "";
    std::string out;
    for (std::size_t at = 0; at < s.size();) {
      const std::size_t start = s.find("\x1bPtmux;", at);
      if (start == std::string::npos) {
        out += s.substr(at);
        break;
      }
      out += s.substr(at, start - at);
      const auto inner = platform::terminal::tmux_unwrap(std::string_view(s).substr(start));
      if (!inner) break;
      out += *inner;
      // The end is the first ESC \ not doubled after the start.
      at = end_of_passthrough(s, start);
    }
    return out;
  }
  // The tmux pane's title, or empty outside tmux.
  std::string pane_title() const {
    if (tmux_socket_.empty()) return "";
    return test_support::run_program("/usr/bin/env",
                                     {"tmux", "-S", tmux_socket_, "display", "-p", "#{pane_title}"})
        .out;
  }

  // Waits until the stream holds a whole Sixel image and the snapshot
  // `snap` (a file name in snaps()) was written.
  bool wait_for_image(const std::string& snap) const {
    return wait_until(
        [&] {
          const std::string s = stream();
          const auto start = s.rfind("\x1bP");
          return start != std::string::npos && s.find("\x1b\\", start) != std::string::npos &&
                 fs::exists(snaps_ / snap);
        },
        15000);
  }

  // The last whole Sixel image of the stream (one sent on a cleared
  // terminal), decoded by sixel2png; empty (with a failure) when it cannot
  // be.
  format::Image last_whole_image() const {
    const std::string s = stream();
    const auto sent = images(s);
    const auto whole = std::find_if(sent.rbegin(), sent.rend(), [](auto& i) { return i.whole; });
    if (whole == sent.rend()) return {};
    test_support::write_text(dir_.path() / "image.six",
                             s.substr(whole->start, whole->end - whole->start));
    const auto decode = test_support::run_program(
        "/usr/bin/env", {"sixel2png", "-i", (dir_.path() / "image.six").string(), "-o",
                         (dir_.path() / "image.png").string()});
    EXPECT_EQ(decode.status, 0) << decode.err;
    return decode.status == 0 ? read_png(dir_.path() / "image.png") : format::Image{};
  }

  // What the terminal shows of the images: the last whole one with the
  // changes sent after it painted over it, each at its terminal row (or
  // the whole one alone).
  format::Image shown_image(int width, int height, bool whole_alone = false) const {
    const std::string s = stream();
    const auto sent = images(s);
    const auto whole = std::find_if(sent.rbegin(), sent.rend(), [](auto& i) { return i.whole; });
    if (whole == sent.rend()) return {};
    terminal_test::SixelCanvas canvas = terminal_test::blank_canvas(width, height);
    const auto last = whole_alone ? whole.base() : sent.end();
    for (auto i = whole.base() - 1; i != last; ++i) {
      const std::string_view sequence(s.data() + i->start, i->end - i->start);
      EXPECT_TRUE(
          terminal_test::paint_sixel(canvas, sequence, (i->row - whole->row) * k_cell_height));
    }
    format::Image image{width, height, 3, std::vector<uint8_t>(3 * width * height)};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int colour = canvas.at(x, y);
        if (colour < 0) continue;
        for (int c = 0; c < 3; ++c)
          image.samples[3 * (y * width + x) + c] =
              static_cast<uint8_t>((canvas.registers[colour][c] * 255 + 50) / 100);
      }
    }
    return image;
  }

  // How many images came after the last whole one.
  int changes_sent() const {
    const auto sent = images(stream());
    const auto whole = std::find_if(sent.rbegin(), sent.rend(), [](auto& i) { return i.whole; });
    return static_cast<int>(whole - sent.rbegin());
  }

 private:
  // The font's cells are 6 x 13 pixels.
  static constexpr int k_cell_height = 13;

  struct SentImage {
    std::size_t start = 0;
    std::size_t end = 0;
    int row = 0;         // the terminal row it starts at, from 1
    bool whole = false;  // sent on a cleared terminal
  };
  // The Sixel sequences of the stream, with the cursor address before
  // each.
  static std::vector<SentImage> images(const std::string& s) {
    std::vector<SentImage> sent;
    for (std::size_t start = s.find("\x1bP"); start != std::string::npos;
         start = s.find("\x1bP", start + 1)) {
      const std::size_t end = s.find("\x1b\\", start);
      const std::size_t cup = s.rfind("\x1b[", start);
      if (end == std::string::npos || cup == std::string::npos) break;
      SentImage image{start, end + 2, 1, false};
      int column = 0;
      if (std::sscanf(s.c_str() + cup, "\x1b[%d;%dH", &image.row, &column) != 2) continue;
      // Whole when the terminal was cleared since the image before.
      // (xterm's clear, and tmux's).
      std::size_t clear = s.rfind("\x1b[2J", cup);
      const std::size_t home_clear = s.rfind("\x1b[H\x1b[J", cup);
      if (home_clear != std::string::npos && (clear == std::string::npos || home_clear > clear))
        clear = home_clear;
      image.whole = clear != std::string::npos && (sent.empty() || clear > sent.back().end);
      sent.push_back(image);
    }
    return sent;
  }

  // Just past the passthrough sequence that starts at `start`.
  static std::size_t end_of_passthrough(const std::string& s, std::size_t start) {
    for (std::size_t i = start + 7; i + 1 < s.size(); ++i) {
      if (s[i] != '\x1b') continue;
      if (s[i + 1] == '\\') return i + 2;
      ++i;  // a doubled ESC
    }
    return s.size();
  }

  TempDir dir_;
  fs::path log_;
  fs::path snaps_;
  pid_t xterm_ = -1;
  std::string tmux_socket_;
};

// Pixels of `image` that differ from the snapshot once the scaling is
// undone: each image pixel is the snapshot pixel under its centre.
int unscaled_differences(const format::Image& image, const format::Image& snapshot) {
  int wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    const int sy = (2 * y + 1) * snapshot.height / (2 * image.height);
    for (int x = 0; x < image.width; ++x) {
      const int sx = (2 * x + 1) * snapshot.width / (2 * image.width);
      wrong += !same_pixel(pixel(image, x, y), pixel(snapshot, sx, sy));
    }
  }
  return wrong;
}

// Screenshots of the virtual display until `image` shows somewhere near
// its top-left corner (the window's place and border), once xterm drew
// it; the pixels of the image there that differ, or nullopt when it never
// showed.
std::optional<int> differences_on_screen(const VirtualDisplay& display, const format::Image& image,
                                         const fs::path& shot, int* not_black_around = nullptr) {
  format::Image screen;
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
  if (!at) return std::nullopt;
  int differ = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x)
      differ += !same_pixel(pixel(image, x, y), pixel(screen, at->first + x, at->second + y));
  }
  if (not_black_around) {
    // Strips 6 pixels wide right of the image and below it: the bars of
    // the screen around the picture.
    constexpr uint8_t k_black[3] = {0, 0, 0};
    *not_black_around = 0;
    for (int y = 0; y < image.height + 6; ++y) {
      for (int x = 0; x < image.width + 6; ++x) {
        if (x < image.width && y < image.height) continue;
        const int sx = at->first + x, sy = at->second + y;
        if (sx < screen.width && sy < screen.height)
          *not_black_around += !same_pixel(pixel(screen, sx, sy), k_black);
      }
    }
  }
  return differ;
}

bool tools_missing(std::string& which) {
  for (const char* tool : {"Xvfb", "xterm", "sixel2png", "import", "script"}) {
    if (!on_path(tool)) {
      which = tool;
      return true;
    }
  }
  return false;
}

// Letters of the stream with the control sequences taken out, each run of
// cursor movement and blanks as one space: what a reader sees of text
// written in pieces.
std::string visible_text(std::string_view stream) {
  std::string out;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const char ch = stream[i];
    if (ch == '\x1b') {
      // CSI: up to the final byte; others: the next byte.
      if (i + 1 < stream.size() && stream[i + 1] == '[') {
        i += 2;
        while (i < stream.size() && !(stream[i] >= '@' && stream[i] <= '~')) ++i;
      } else {
        ++i;
      }
      if (out.empty() || out.back() != ' ') out += ' ';
    } else if (static_cast<unsigned char>(ch) < 32 || ch == ' ') {
      if (out.empty() || out.back() != ' ') out += ' ';
    } else {
      out += ch;
    }
  }
  return out;
}

// The image that the stream makes is the snapshot, pixel for pixel, and
// shows on the screen as it is; with bars_black, the pixels around it there
// are all black.
void expect_snapshot_on_screen(const VirtualDisplay& display, const ProgramInXterm& run,
                               const format::Image& image, const format::Image& snapshot,
                               bool bars_black) {
  EXPECT_EQ(unscaled_differences(image, snapshot), 0)
      << "pixels of the decoded stream that differ from the snapshot";
  int not_black = -1;
  const auto on_screen = differences_on_screen(display, image, run.dir().path() / "shot.png",
                                               bars_black ? &not_black : nullptr);
  ASSERT_TRUE(on_screen) << "the image is not on the screen";
  EXPECT_EQ(*on_screen, 0) << "screen pixels that differ from the image";
  if (bars_black) {
    EXPECT_EQ(not_black, 0) << "pixels around the image that are not black";
  }
}

TEST(SixelInXterm, TheViewerShowsThePictureAsPixelsEqualToTheSnapshot) {
  LUXO_REQUIRE_TOOL(LUXO_TERMINAL_BUILT, "the terminal display (ncursesw)");
  std::string tool;
  LUXO_REQUIRE_TOOL(!tools_missing(tool), tool);
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  TempDir drive;
  fs::copy_file(fs::path(SAMPLES_DIR) / "RINGS.MAC", drive.path() / "RINGS.MAC");
  // The picture stays up for a while after the snapshot (a delay holds
  // only before a key).
  ProgramInXterm run(display, LUXO_BINARY, "--mount=C:'" + drive.str() + "'",
                     R"(Space "rings" Enter Delay:5 Down Snap Delay:10000 Esc)");
  ASSERT_TRUE(run.wait_for_image("0001.png")) << "no Sixel image came";

  const format::Image whole = run.last_whole_image();
  ASSERT_GT(whole.width, 0);
  // The scroll step came as the changes: what they make of the whole
  // image is what the terminal must show.
  const format::Image image = run.shown_image(whole.width, whole.height);
  EXPECT_GT(run.changes_sent(), 0);
  // The reader that paints the changes reads the whole image as
  // sixel2png does.
  EXPECT_TRUE(run.shown_image(whole.width, whole.height, true).samples == whole.samples);
  const format::Image snapshot = read_png(run.snaps() / "0001.png");
  ASSERT_GT(image.width, 0);
  ASSERT_EQ(snapshot.width, 640);
  ASSERT_EQ(snapshot.height, 200);
  // 4:3, as tall as 34 rows of 13 pixels allow (the last row is left free).
  EXPECT_EQ(image.width, 589);
  EXPECT_EQ(image.height, 441);
  // xterm's background is white: the bars are the program's black.
  expect_snapshot_on_screen(display, run, image, snapshot, true);
}

std::string host_name() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// In tmux with passthrough on, the viewer asks xterm through it and sends
// the images through it: the picture is pixels equal to the snapshot, the
// bars around it black, and the pane keeps its title. With passthrough off
// (tmux's default) nothing is asked that tmux would take for a title and
// the screens are cells.
TEST(SixelInXterm, InsideTmuxThePictureGoesThroughToXterm) {
  if (!LUXO_TERMINAL_BUILT) GTEST_SKIP() << "this build has no terminal display (no ncursesw)";
  if (std::string tool; tools_missing(tool) || (tool = "tmux", !on_path(tool)))
    GTEST_SKIP() << tool << " is not installed";
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  TempDir drive;
  fs::copy_file(fs::path(SAMPLES_DIR) / "RINGS.MAC", drive.path() / "RINGS.MAC");
  const std::string keys = R"(Space "rings" Enter Delay:5 Down Snap Delay:10000 Esc)";
  {
    SCOPED_TRACE("allow-passthrough on");
    ProgramInXterm run(display, LUXO_BINARY, "--mount=C:'" + drive.str() + "'", keys,
                       "set -g allow-passthrough on\n");
    ASSERT_TRUE(run.wait_for_image("0001.png")) << "no Sixel image came";
    const format::Image whole = run.last_whole_image();
    ASSERT_GT(whole.width, 0);
    const format::Image image = run.shown_image(whole.width, whole.height);
    const format::Image snapshot = read_png(run.snaps() / "0001.png");
    // The pane: 100 x 34 cells of 6 x 13 pixels, its last row left free.
    EXPECT_EQ(image.width, 572);
    EXPECT_EQ(image.height, 429);
    expect_snapshot_on_screen(display, run, image, snapshot, true);
    EXPECT_EQ(run.pane_title(), host_name() + "\n");
  }
  {
    SCOPED_TRACE("allow-passthrough off");
    ProgramInXterm run(display, LUXO_BINARY, "--mount=C:'" + drive.str() + "'", keys,
                       "set -g allow-passthrough off\n");
    ASSERT_TRUE(wait_until([&] { return fs::exists(run.snaps() / "0001.png"); }, 15000));
    EXPECT_EQ(run.stream().find("\x1bP0;"), std::string::npos) << "an image was sent";
    EXPECT_EQ(run.pane_title(), host_name() + "\n");
  }
}

// The converter: its menu is text (no image is sent for it), the picture
// it views is Sixel pixels equal to its snapshot.
TEST(SixelInXterm, TheConverterShowsItsMenuAsTextAndItsViewAsPixels) {
  LUXO_REQUIRE_TOOL(LUXO_TERMINAL_BUILT, "the terminal display (ncursesw)");
  std::string tool;
  LUXO_REQUIRE_TOOL(!tools_missing(tool), tool);
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  TempDir drive;
  fs::copy_file(fs::path(SAMPLES_DIR) / "RINGS.MAC", drive.path() / "RINGS.MAC");
  ProgramInXterm run(display, VORN_BINARY, "--mount=C:'" + drive.str() + "'",
                     R"(Snap:menu F4 "rings" Enter Space Snap:view Delay:10000 Esc)");
  ASSERT_TRUE(run.wait_for_image("view.png")) << "no Sixel image came";

  const std::string s = run.stream();
  const std::string menu = visible_text(std::string_view(s).substr(0, s.find("\x1bP")));
  for (const char* words : {"V O R N -- Convert Printer Art", "F1: Current Directory:",
                            "F4: Retrieve Paintex Name:", "RINGS .MAC", "F9/10 Quit;"})
    EXPECT_NE(menu.find(words), std::string::npos) << words << " is not in the menu: " << menu;

  const format::Image image = run.last_whole_image();
  const format::Image snapshot = read_png(run.snaps() / "view.png");
  ASSERT_GT(image.width, 0);
  ASSERT_EQ(snapshot.width, 640);
  ASSERT_EQ(snapshot.height, 200);
  EXPECT_EQ(image.width, 589);
  EXPECT_EQ(image.height, 441);
  expect_snapshot_on_screen(display, run, image, snapshot, false);
}

}  // namespace
