// The size of the Sixel image from what the terminal tells of its pixels:
// the window size's pixel fields, else the answer to the text area query,
// else a default cell, and never a wait longer than a short timeout for a
// terminal that does not answer. The test plays the terminal on a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>

#include "pty_terminal.h"
#include "support/process.h"
#include "support/tools.h"

namespace terminal_test {
namespace {

namespace fs = std::filesystem;

// The width and height in the raster attributes of the last Sixel image.
std::optional<std::pair<int, int>> sixel_size(const std::string& stream) {
  const auto start = stream.rfind("\x1bP");
  if (start == std::string::npos) return std::nullopt;
  const auto raster = stream.find("\"1;1;", start);
  if (raster == std::string::npos) return std::nullopt;
  int width = 0, height = 0;
  if (std::sscanf(stream.c_str() + raster, "\"1;1;%d;%d", &width, &height) != 2)
    return std::nullopt;
  return std::pair{width, height};
}

// Whether the stream holds a graphics screen in cells: Braille patterns
// (U+2800 to U+28FF, E2 A0 80 to E2 A3 BF in UTF-8) or blocks (U+2580 to
// U+259F, E2 96 80 to E2 96 9F).
bool has_cells(const std::string& stream) {
  for (std::size_t at = stream.find('\xe2'); at != std::string::npos && at + 2 < stream.size();
       at = stream.find('\xe2', at + 1)) {
    const auto next = static_cast<unsigned char>(stream[at + 1]);
    const auto last = static_cast<unsigned char>(stream[at + 2]);
    if ((next & 0xfc) == 0xa0 || (next == 0x96 && last >= 0x80 && last <= 0x9f)) return true;
  }
  return false;
}

TEST(PixelSize, TheImageIsSizedFromWhatTheTerminalTells) {
  LUXO_REQUIRE_TOOL(LUXO_TERMINAL_BUILT, "the terminal display (ncursesw)");
  test_support::TempDir drive;
  fs::copy_file(fs::path(SAMPLES_DIR) / "RINGS.MAC", drive.path() / "RINGS.MAC");
  const std::string vt340 = "\x1b[?63;1;2;4;6;9;15;22c";
  const std::string area_8x16 = "\x1b[4;400;640t";  // 80 x 25 cells of 8 x 16
  const struct {
    const char* what;
    const char* graphics;
    int pixel_width, pixel_height;  // of the window size
    PtyAnswers answers;
    bool asks_area;
    std::optional<std::pair<int, int>> image;
  } cases[] = {
      // 24 rows of 16 pixels (the last row is left free), 4:3.
      {"no pixels in the window size: the answer",
       "sixel",
       0,
       0,
       {vt340, area_8x16},
       true,
       std::pair{512, 384}},
      {"detected Sixel, sized from the answer",
       "auto",
       0,
       0,
       {vt340, area_8x16},
       true,
       std::pair{512, 384}},
      // 80 x 25 cells of 10 x 20: 24 rows of 20 pixels.
      {"the window size's pixels win, no question",
       "sixel",
       800,
       500,
       {vt340, area_8x16},
       false,
       std::pair{640, 480}},
      {"a terminal that does not answer: the default cell",
       "sixel",
       0,
       0,
       {"", ""},
       true,
       std::pair{640, 480}},
      {"an answer without a size: the default cell",
       "sixel",
       0,
       0,
       {vt340, "\x1b[4;0;0t"},
       true,
       std::pair{640, 480}},
      {"detection unanswered: cells, no image", "auto", 0, 0, {"", ""}, true, std::nullopt},
      // Sizes no terminal has: not believed, the screen is drawn in cells
      // (an image of them would take gigabytes).
      {"an absurd window size: cells",
       "sixel",
       65535,
       65535,
       {vt340, area_8x16},
       false,
       std::nullopt},
      {"an absurd answer: cells",
       "sixel",
       0,
       0,
       {vt340, "\x1b[4;99999;99999t"},
       true,
       std::nullopt},
      {"cells of one pixel: cells", "sixel", 80, 25, {vt340, area_8x16}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto started = std::chrono::steady_clock::now();
    PtyTerminal terminal(LUXO_BINARY,
                         {"--display=terminal", "--mount=C:" + drive.str(),
                          std::string("--terminal-graphics=") + c.graphics,
                          R"(--keys=Space "rings" Enter Delay:5 Esc Esc)"},
                         80, 25, c.pixel_width, c.pixel_height, c.answers);
    EXPECT_EQ(terminal.wait_for_exit(10000), 0);
    // Unanswered questions hold the program a moment, not more.
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::seconds(3));
    const std::string& out = terminal.output();
    EXPECT_EQ(out.find("\x1b[14t") != std::string::npos, c.asks_area);
    EXPECT_EQ(sixel_size(out), c.image);
    // Cells instead of an image: the picture is there all the same.
    if (!c.image) {
      EXPECT_TRUE(has_cells(out)) << "no picture in cells";
    }
  }
}

// Inside a multiplexer only questions it passes on are asked: in tmux
// through its passthrough (the images then too, and cells when nothing
// answers through it); in screen none at all, and the screens are cells.
// A plain kitty query would rename the pane.
TEST(PixelSize, InsideAMultiplexerOnlyWhatItPassesOnIsAsked) {
  if (!LUXO_TERMINAL_BUILT) GTEST_SKIP() << "this build has no terminal display (no ncursesw)";
  test_support::TempDir drive;
  fs::copy_file(fs::path(SAMPLES_DIR) / "RINGS.MAC", drive.path() / "RINGS.MAC");
  const std::string vt340 = "\x1b[?63;1;2;4;6;9;15;22c";
  const struct {
    const char* what;
    const char* term;
    const char* graphics;
    PtyAnswers answers;
    bool passed_on;  // asked through tmux
    bool image;      // a Sixel image through tmux
  } cases[] = {
      {"screen: nothing asked", "screen-256color", "auto", {vt340, ""}, false, false},
      {"screen, Sixel chosen: cells", "screen", "sixel", {vt340, ""}, false, false},
      {"tmux passing on: Sixel through it", "tmux-256color", "auto", {vt340, ""}, true, true},
      {"tmux passing nothing on: cells", "tmux-256color", "auto", {"", ""}, true, false},
      {"tmux, Sixel chosen, passing on", "tmux-256color", "sixel", {vt340, ""}, true, true},
      {"tmux, Sixel chosen, passing nothing on", "tmux-256color", "sixel", {"", ""}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtyTerminal terminal(LUXO_BINARY,
                         {"--display=terminal", "--mount=C:" + drive.str(),
                          std::string("--terminal-graphics=") + c.graphics,
                          R"(--keys=Space "rings" Enter Delay:5 Esc Esc)"},
                         80, 25, 800, 500, c.answers, c.term);
    EXPECT_EQ(terminal.wait_for_exit(10000), 0);
    std::string out = terminal.output();
    const std::size_t through = out.find("\x1bPtmux;\x1b\x1b");
    EXPECT_EQ(through != std::string::npos, c.passed_on);
    EXPECT_EQ(out.find("\x1bPtmux;\x1b\x1bP0;1;0q") != std::string::npos, c.image);
    // Nothing plain that the multiplexer would take for itself.
    std::string plain;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '\x1b') {
        ++i;  // a doubled ESC, passed through
        continue;
      }
      plain += out[i];
    }
    EXPECT_EQ(plain.find("\x1b_G"), std::string::npos) << "a kitty command not passed through";
    EXPECT_EQ(plain.find("\x1b[c"), std::string::npos) << "a question not passed through";
    EXPECT_EQ(plain.find("\x1bP0;"), std::string::npos) << "an image not passed through";
    if (!c.image) {
      EXPECT_TRUE(has_cells(out)) << "no picture in cells";
    }
  }
}

// A terminal of many cells gets an image no larger than a picture needs,
// centred in it.
TEST(PixelSize, TheImageOfAHugeTerminalIsBounded) {
  if (!LUXO_TERMINAL_BUILT) GTEST_SKIP() << "this build has no terminal display (no ncursesw)";
  test_support::TempDir drive;
  fs::copy_file(fs::path(SAMPLES_DIR) / "RINGS.MAC", drive.path() / "RINGS.MAC");
  // 1000 x 400 cells of 10 x 20 pixels: 10000 x 8000 pixels.
  PtyTerminal terminal(
      LUXO_BINARY,
      {"--display=terminal", "--mount=C:" + drive.str(), "--terminal-graphics=sixel",
       R"(--keys=Space "rings" Enter Delay:5 Esc Esc)"},
      1000, 400, 10000, 8000, {});
  EXPECT_EQ(terminal.wait_for_exit(20000), 0);
  EXPECT_EQ(sixel_size(terminal.output()), (std::pair{2560, 1920}));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool k_slowed_down = true;
#else
constexpr bool k_slowed_down = false;
#endif

// What a scroll step through RINGS sends as Sixel at 80 x 25 cells of
// 10 x 20 pixels (a 640 x 480 image): the bands that changed, each drawn
// whole or only where it changed, whichever is shorter, against the whole
// image that a new frame took before. A scroll step moves the whole
// picture, so most bands change: the gain is a quarter to a third.
TEST(PixelSize, AScrollStepSendsWhatChanged) {
  LUXO_REQUIRE_TOOL(LUXO_TERMINAL_BUILT, "the terminal display (ncursesw)");
  test_support::TempDir drive;
  fs::copy_file(fs::path(SAMPLES_DIR) / "RINGS.MAC", drive.path() / "RINGS.MAC");
  PtyTerminal terminal(
      LUXO_BINARY, {"--display=terminal", "--mount=C:" + drive.str(), "--terminal-graphics=sixel"},
      80, 25, 800, 500, {});
  ASSERT_TRUE(terminal.read_until("Press any key to begin", 10000));
  // The banner empties the keyboard after it is shown, which takes a key
  // typed meanwhile: the key is typed again until the file screen comes.
  terminal.read_until_quiet(300, 10000);
  bool file_screen = false;
  for (int tries = 0; tries < 5 && !file_screen; ++tries) {
    terminal.type(" ");
    file_screen = terminal.read_until("Enter filename", 2000);
  }
  ASSERT_TRUE(file_screen);
  terminal.read_until_quiet(300, 10000);
  const std::size_t typed = terminal.output().size();
  terminal.type("rings\r");
  // Reads until an image begun after `from` has ended and the terminal is
  // still: a pause of the loaded program alone does not end the wait early.
  const auto read_image = [&](std::size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto ended = [&] {
      const std::string& out = terminal.output();
      const auto start = out.find("\x1bP0;1;0q", from);
      return start != std::string::npos && out.find("\x1b\\", start) != std::string::npos;
    };
    do {
      terminal.read_until_quiet(300, 10000);
    } while (!ended() && std::chrono::steady_clock::now() < deadline);
  };
  read_image(typed);
  // The last whole image sent.
  const auto whole_image = [&]() -> std::size_t {
    const std::string& out = terminal.output();
    const auto start = out.rfind("\x1bP0;1;0q\"1;1;640;480#");
    const auto end = out.find("\x1b\\", start);
    return start == std::string::npos || end == std::string::npos ? 0 : end + 2 - start;
  };
  const auto step = [&](const std::string& key) {
    const std::size_t before = terminal.output().size();
    terminal.type(key);
    read_image(before);
    return terminal.output().size() - before;
  };
  // A program slowed down (by sanitizers) is shown between its steps as
  // well, which costs more: the bounds hold for the program at speed.
  const std::size_t slack = k_slowed_down ? 4 : 1;
  // D shows the screen anew, as one whole image: the first view may come
  // in parts when a display refresh falls while the picture is drawn.
  step("d");
  const std::size_t two_colour_image = whole_image();
  const std::size_t two_colour = step("\x1b[B");
  ASSERT_GT(two_colour_image, 0u);
  EXPECT_GT(two_colour, 0u);
  EXPECT_LT(two_colour, two_colour_image * 4 / 5 * slack);
  step("p");  // the four-colour screen, a new palette
  step("d");
  const std::size_t four_colour_image = whole_image();
  const std::size_t four_colour = step("\x1b[B");
  ASSERT_GT(four_colour_image, 0u);
  EXPECT_GT(four_colour, 0u);
  EXPECT_LT(four_colour, four_colour_image * 4 / 5 * slack);
  std::cout << "Sixel bytes at 80 x 25 (640 x 480): two-colour image " << two_colour_image
            << ", scroll step " << two_colour << "; four-colour image " << four_colour_image
            << ", scroll step " << four_colour << "\n";
}

}  // namespace
}  // namespace terminal_test
