// The size of the Sixel image from what the terminal tells of its pixels:
// the window size's pixel fields, else the answer to the text area query,
// else a default cell, and never a wait longer than a short timeout for a
// terminal that does not answer. The test plays the terminal on a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "pty_terminal.h"
#include "support/process.h"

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

TEST(PixelSize, TheImageIsSizedFromWhatTheTerminalTells) {
  if (!LUXO_TERMINAL_BUILT) GTEST_SKIP() << "this build has no terminal display (no ncursesw)";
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
  }
}

}  // namespace
}  // namespace terminal_test
