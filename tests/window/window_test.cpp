// The window backend under a private X server: the window shows what the
// headless snapshot shows, keys typed into it arrive as BIOS keys, it idles
// quietly, and closing it ends the program.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <thread>

#include "engine/backends/backend_factory.h"
#include "engine/format/png_writer.h"
#include "support/tools.h"
#include "x_harness.h"

namespace window_test {
namespace {

using test_support::TempDir;

constexpr int k_screen_width = 1280;  // the Xvfb screen
constexpr int k_screen_height = 1024;

struct Rect {
  int x, y, width, height;
};

// Where the 4:3 picture should be in a window of this size: as large as
// fits, centred.
Rect expected_picture(int width, int height) {
  Rect r{};
  if (width * 3 > height * 4) {
    r.height = height;
    r.width = (height * 4 + 1) / 3;
  } else {
    r.width = width;
    r.height = (width * 3 + 2) / 4;
  }
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

// The screen behind a screenshot: each screen pixel read at the centre of
// the block it was scaled to.
Image unscale(const Image& shot, int width, int height, std::optional<Rect> picture = {}) {
  const Rect r = picture.value_or(expected_picture(shot.width, shot.height));
  Image out{width, height, std::vector<uint8_t>(3 * static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    const int sy = r.y + static_cast<int>((y + 0.5) * r.height / height);
    for (int x = 0; x < width; ++x) {
      const int sx = r.x + static_cast<int>((x + 0.5) * r.width / width);
      const uint32_t c = shot.at(sx, sy);
      uint8_t* p = &out.rgb[3 * (static_cast<std::size_t>(y) * width + x)];
      p[0] = static_cast<uint8_t>(c >> 16);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c);
    }
  }
  return out;
}

// Black outside the picture (one pixel of slack at its edges).
std::string check_bars(const Image& shot, std::optional<Rect> picture = {}) {
  const Rect r = picture.value_or(expected_picture(shot.width, shot.height));
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const bool outside = x < r.x - 1 || x > r.x + r.width || y < r.y - 1 || y > r.y + r.height;
      if (outside && shot.at(x, y) != 0)
        return "bar pixel " + std::to_string(x) + "," + std::to_string(y) + " is not black";
    }
  }
  return {};
}

bool in_cell(int x, int y, int row, int column) {
  return x / 8 == column - 1 && y / 8 == row - 1;
}

// Differences between the unscaled window and the snapshot, outside the
// given text cell (row 0: none) and below last_row (0: none); empty when
// they agree.
std::string compare(const Image& screen, const format::Image& snap, int skip_row = 0,
                    int skip_column = 0, int last_row = 0) {
  if (screen.width != snap.width || screen.height != snap.height) return "sizes differ";
  int differing = 0;
  std::string first;
  for (int y = 0; y < snap.height; ++y) {
    for (int x = 0; x < snap.width; ++x) {
      if (skip_row && in_cell(x, y, skip_row, skip_column)) continue;
      if (last_row && y / 8 >= last_row) continue;
      const uint8_t* s = &snap.samples[3 * (static_cast<std::size_t>(y) * snap.width + x)];
      const uint32_t want = (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
      if (screen.at(x, y) == want) continue;
      if (differing++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel %d,%d is %06X, the snapshot has %06X", x, y,
                      screen.at(x, y), want);
        first = text;
      }
    }
  }
  if (!differing) return {};
  return std::to_string(differing) + " pixels differ; first: " + first;
}

std::optional<format::Image> read_snapshot(const std::filesystem::path& png) {
  // The program may still be writing it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (wait_for_file(png)) {
      const auto bytes = test_support::read_bytes(png);
      if (auto image = format::decode_png_rgb(bytes)) return *image;
    }
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    x_ = std::make_unique<XServer>();
    LUXO_REQUIRE_TOOL(x_->failure().empty(), "an X server (" + x_->failure() + ")");
  }

  // Starts a program in a window and waits for the window.
  void start(const std::string& binary, std::vector<std::string> args) {
    args.insert(args.begin(), "--display=window");
    program_ = std::make_unique<Program>(binary, args, program_env(*x_));
    ASSERT_TRUE(program_->started()) << binary;
    window_ = x_->find_window(program_->pid());
    ASSERT_NE(window_, 0u) << "no window appeared; program errors:\n" << program_->errors();
  }

  void start_probe(std::vector<std::string> args = {}) { start(WINDOW_PROBE_BINARY, args); }

  // Types keys (xdotool names) into the window.
  void type(const std::vector<std::string>& keys) {
    x_->focus(window_);
    std::vector<std::string> args = {"key", "--delay", "30"};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_TRUE(xdotool(*x_, args)) << "xdotool failed (Debian package xdotool)";
  }

  // Waits until the window shows the snapshot (apart from one cell).
  std::string wait_for_match(const format::Image& snap, int skip_row = 0, int skip_column = 0,
                             int last_row = 0) {
    std::string last = "no screenshot";
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (auto shot = x_->capture(window_)) {
        last = check_bars(*shot, picture_);
        if (last.empty()) {
          last = compare(unscale(*shot, snap.width, snap.height, picture_), snap, skip_row,
                         skip_column, last_row);
        }
        if (last.empty()) return {};
      }
      std::this_thread::sleep_for(100ms);
    }
    return last;
  }

  // Closes the window and expects the program to end by itself.
  void close_and_expect_end() {
    x_->close(window_);
    const auto status = program_->wait(20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end when its window closed";
    EXPECT_EQ(*status, 0) << program_->errors();
  }

  TempDir snaps_;
  std::optional<Rect> picture_;  // where the picture is, if not the 4:3 fit
  std::unique_ptr<XServer> x_;
  std::unique_ptr<Program> program_;
  unsigned long window_ = 0;
};

// The scripted key draws the screen; Snap:screen writes the headless
// snapshot; the long Delay keeps the program waiting while the test looks at
// the window.
std::string script(const std::string& keys) {
  return "--keys=" + keys + " Snap:screen Delay:100000000 q";
}

struct ScreenCase {
  const char* name;
  const char* key;
  int scale;
  int width, height;  // 0: the window as the program opened it
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.name;
}

class WindowScreen : public WindowTest, public testing::WithParamInterface<ScreenCase> {};

TEST_P(WindowScreen, ShowsTheHeadlessSnapshotScaledTo43) {
  const ScreenCase& c = GetParam();
  start_probe({"--scale=" + std::to_string(c.scale), "--snap-dir=" + snaps_.str(), script(c.key)});
  const auto snap = read_snapshot(snaps_.path() / "screen.png");
  ASSERT_TRUE(snap.has_value());
  if (c.width) x_->resize(window_, c.width, c.height);
  const auto [width, height] = x_->window_size(window_);
  if (c.width) {
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  } else {
    EXPECT_EQ(width, 640 * c.scale);
    EXPECT_EQ(height, 480 * c.scale);
  }
  EXPECT_EQ(wait_for_match(*snap), "");
  close_and_expect_end();
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowScreen,
                         testing::Values(ScreenCase{"text", "t", 1, 0, 0},
                                         ScreenCase{"two_colour", "g", 1, 0, 0},
                                         ScreenCase{"four_colour", "f", 1, 0, 0},
                                         ScreenCase{"four_colour_scale_2", "f", 2, 0, 0},
                                         ScreenCase{"two_colour_wide_window", "g", 1, 1000, 480},
                                         ScreenCase{"text_tall_window", "t", 1, 640, 800},
                                         ScreenCase{"text_shrunk", "t", 2, 640, 480},
                                         ScreenCase{"four_colour_shrunk", "f", 2, 800, 480}),
                         [](const auto& info) { return std::string(info.param.name); });

// A --scale whose window would not fit the screen is reduced to the largest
// that fits (on the 1280 x 1024 screen less room for a title bar: 2), with
// no complaint, and the window is placed wholly on the screen.
TEST_F(WindowTest, ScaleIsReducedToFitTheScreen) {
  for (const int scale : {3, 16}) {
    SCOPED_TRACE(scale);
    start_probe({"--scale=" + std::to_string(scale)});
    const auto [width, height] = x_->window_size(window_);
    EXPECT_EQ(std::pair(width, height), std::pair(1280, 960));
    const auto [x, y] = x_->window_position(window_);
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + width, k_screen_width);
    EXPECT_LE(y + height, k_screen_height);
    close_and_expect_end();
    EXPECT_EQ(program_->errors(), "");
  }
}

// Integer scaling shows each screen pixel as a block of whole pixels, the
// screen's own colours and nothing between them: 640 x 200 and 320 x 200 in
// a 640 x 480 window both become 640 x 400 with bars above and below.
TEST_F(WindowTest, IntegerScalingShowsExactBlocks) {
  picture_ = Rect{0, 40, 640, 400};
  for (const char* key : {"t", "g", "f"}) {
    SCOPED_TRACE(key);
    TempDir snaps;
    start_probe({"--scale=1", "--scaling=integer", "--snap-dir=" + snaps.str(), script(key)});
    const auto snap = read_snapshot(snaps.path() / "screen.png");
    ASSERT_TRUE(snap.has_value());
    ASSERT_EQ(wait_for_match(*snap), "");
    // Every window pixel, not just the centre of each block.
    const auto shot = x_->capture(window_);
    ASSERT_TRUE(shot.has_value());
    const int across = 640 / snap->width;
    int differing = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        const uint8_t* s =
            &snap->samples[3 * (static_cast<std::size_t>(y / 2) * snap->width + x / across)];
        const uint32_t want = (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
        differing += shot->at(x, 40 + y) != want;
      }
    }
    EXPECT_EQ(differing, 0);
    close_and_expect_end();
  }
}

// The brightness of a screenshot pixel's green channel, 0 to 1.
double brightness(uint32_t rgb) {
  return ((rgb >> 8) & 0xFF) / 255.0;
}

// Sharp scaling at 800 x 600 (1.25 window pixels a screen pixel): each of
// the 320 one-pixel stripes of the two-colour screen stays a stripe of its
// own, brighter than the gaps on either side (how evenly wide they are is
// the scaler's unit test).
TEST_F(WindowTest, SharpScalingKeepsEveryStripe) {
  start_probe({"--scale=1", "--snap-dir=" + snaps_.str(), script("g")});
  ASSERT_TRUE(read_snapshot(snaps_.path() / "screen.png").has_value());
  x_->resize(window_, 800, 600);
  std::size_t stripes = 0;
  double weakest = 1;
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(100ms);
    const auto shot = x_->capture(window_);
    ASSERT_TRUE(shot.has_value());
    if (shot->width != 800) continue;
    // Screen row 40 (stripes down at every even column) is window row 121.
    std::vector<double> row(800);
    for (int x = 0; x < 800; ++x) row[x] = brightness(shot->at(x, 121));
    // Stripes are the brightest pixels between two darker ones (a wide
    // stripe counts once); each must stand out from the gaps beside it.
    stripes = 0;
    weakest = 1;
    double gap = 0;  // the darkest pixel since the last stripe
    for (int x = 0; x < 800; ++x) {
      const double left = x > 0 ? row[x - 1] : 0, right = x < 799 ? row[x + 1] : 0;
      if (row[x] > left && row[x] >= right) {
        ++stripes;
        if (stripes > 1) weakest = std::min(weakest, row[x] - gap);
        gap = row[x];
      }
      gap = std::min(gap, row[x]);
    }
    if (stripes == 320) break;
  }
  EXPECT_EQ(stripes, 320u) << "stripes were lost or merged";
  EXPECT_GT(weakest, 0.3) << "a stripe hardly stands out from its gap";
  close_and_expect_end();
}

// The window carries an icon of its own, and the mouse pointer, shown when
// it moves over the window, hides after a moment of stillness.
TEST_F(WindowTest, HasAnIconAndHidesAStillPointer) {
  start_probe({"--scale=1"});
  EXPECT_EQ(x_->icon_size(window_), std::pair(32, 32));
  x_->focus(window_);
  ASSERT_TRUE(xdotool(*x_, {"mousemove", "--window", std::to_string(window_), "320", "240"}));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(x_->pointer_visible()) << "a moving pointer shows";
  bool hidden = false;
  for (int attempt = 0; attempt < 50 && !hidden; ++attempt) {
    std::this_thread::sleep_for(100ms);
    hidden = !x_->pointer_visible();
  }
  EXPECT_TRUE(hidden) << "the still pointer did not hide";
  ASSERT_TRUE(xdotool(*x_, {"mousemove", "--window", std::to_string(window_), "330", "250"}));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(x_->pointer_visible()) << "the pointer did not come back when it moved";
  close_and_expect_end();
}

// The window may not become smaller than 640 x 480, where text is still
// readable: it asks the window manager for that minimum.
TEST_F(WindowTest, AsksForAMinimumOf640By480) {
  start_probe({"--scale=1"});
  EXPECT_EQ(x_->minimum_size(window_), std::pair(640, 480));
  close_and_expect_end();
}

struct CursorCase {
  const char* name;
  const char* key;
  int first_line, last_line;
};

void PrintTo(const CursorCase& c, std::ostream* os) {
  *os << c.name;
}

class WindowCursor : public WindowTest, public testing::WithParamInterface<CursorCase> {};

// The probe puts the cursor at row 12, column 39, on yellow on blue.
TEST_P(WindowCursor, BlinksInItsShape) {
  const CursorCase& c = GetParam();
  start_probe({"--scale=1", "--snap-dir=" + snaps_.str(), script(c.key)});
  const auto snap = read_snapshot(snaps_.path() / "screen.png");
  ASSERT_TRUE(snap.has_value());
  ASSERT_EQ(wait_for_match(*snap, 12, 39), "");
  constexpr uint32_t k_yellow = 0xFFFF55;
  bool seen_on = false, seen_off = false;
  for (int attempt = 0; attempt < 60 && !(seen_on && seen_off); ++attempt) {
    const auto shot = x_->capture(window_);
    ASSERT_TRUE(shot.has_value());
    const Image screen = unscale(*shot, 640, 200);
    bool on = true, off = true;
    for (int line = 0; line < 8; ++line) {
      for (int x = 8 * 38; x < 8 * 39; ++x) {
        const int y = 8 * 11 + line;
        const uint8_t* s = &snap->samples[3 * (static_cast<std::size_t>(y) * 640 + x)];
        const uint32_t plain = (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
        const bool cursor_line = line >= c.first_line && line <= c.last_line;
        on = on && screen.at(x, y) == (cursor_line ? k_yellow : plain);
        off = off && screen.at(x, y) == plain;
      }
    }
    ASSERT_TRUE(on || off) << "the cursor cell shows neither the cursor nor the character";
    seen_on = seen_on || on;
    seen_off = seen_off || off;
    std::this_thread::sleep_for(25ms);
  }
  EXPECT_TRUE(seen_on) << "the cursor never showed";
  EXPECT_TRUE(seen_off) << "the cursor did not blink";
  close_and_expect_end();
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowCursor,
                         testing::Values(CursorCase{"full_block", "c", 0, 7},
                                         CursorCase{"underline", "u", 6, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// The text cell of the cursor in a snapshot of the text screen, as
// (row, column); (0, 0) when the snapshot shows no cursor.
std::pair<int, int> snapshot_cursor(const std::filesystem::path& txt) {
  const auto lines = test_support::snapshot_lines(txt);
  int row = 0, column = 0;
  if (lines.empty() || lines[0].rfind("mode=text ", 0) != 0 ||
      std::sscanf(lines[0].c_str(), "mode=text cursor=%d,%d", &row, &column) != 2)
    return {0, 0};
  return {row, column};
}

struct ProgramCase {
  const char* name;
  const char* binary;
  const char* keys;
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramWindow : public WindowTest, public testing::WithParamInterface<ProgramCase> {};

// The viewer and the converter on the sample pictures: each screen in the
// window is the headless snapshot of the same script.
TEST_P(ProgramWindow, ShowsTheHeadlessSnapshot) {
  const ProgramCase& c = GetParam();
  TempDir drive;
  for (const auto& entry : std::filesystem::directory_iterator(SAMPLES_DIR)) {
    std::filesystem::copy_file(entry.path(), drive.path() / entry.path().filename());
  }
  start(c.binary,
        {"--scale=1", "--mount=C:" + drive.str(), "--snap-dir=" + snaps_.str(), script(c.keys)});
  const auto snap = read_snapshot(snaps_.path() / "screen.png");
  ASSERT_TRUE(snap.has_value());
  const auto [row, column] = snapshot_cursor(snaps_.path() / "screen.txt");
  EXPECT_EQ(wait_for_match(*snap, row, column), "");
  close_and_expect_end();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramWindow,
    testing::Values(ProgramCase{"luxo_file_list", LUXO_BINARY, "Space"},
                    ProgramCase{"luxo_picture", LUXO_BINARY, "Space \"rings\" Enter"},
                    ProgramCase{"luxo_four_colour", LUXO_BINARY, "Space \"rings\" Enter p"},
                    ProgramCase{"luxo_help", LUXO_BINARY, "Space \"rings\" Enter F1"},
                    ProgramCase{"vorn_menu", VORN_BINARY, ""},
                    ProgramCase{"vorn_view", VORN_BINARY, "F4 \"rings\" Enter"}),
    [](const auto& info) { return std::string(info.param.name); });

class ProgramCursor : public WindowTest, public testing::WithParamInterface<ProgramCase> {};

// The programs' text cursor (the viewer's prompt, its decoy screens) is a
// full block: when it blinks on, the whole cell, top scan line included,
// takes one colour.
TEST_P(ProgramCursor, IsAFullBlock) {
  const ProgramCase& c = GetParam();
  TempDir drive;
  for (const auto& entry : std::filesystem::directory_iterator(SAMPLES_DIR)) {
    std::filesystem::copy_file(entry.path(), drive.path() / entry.path().filename());
  }
  start(c.binary,
        {"--scale=1", "--mount=C:" + drive.str(), "--snap-dir=" + snaps_.str(), script(c.keys)});
  const auto snap = read_snapshot(snaps_.path() / "screen.png");
  ASSERT_TRUE(snap.has_value());
  const auto [row, column] = snapshot_cursor(snaps_.path() / "screen.txt");
  ASSERT_GT(row, 0) << "the snapshot shows no cursor";
  ASSERT_EQ(wait_for_match(*snap, row, column), "");
  bool seen_block = false;
  for (int attempt = 0; attempt < 60 && !seen_block; ++attempt) {
    const auto shot = x_->capture(window_);
    ASSERT_TRUE(shot.has_value());
    const Image screen = unscale(*shot, 640, 200);
    const int left = 8 * (column - 1), top = 8 * (row - 1);
    const uint8_t* s = &snap->samples[3 * (static_cast<std::size_t>(top) * 640 + left)];
    const uint32_t plain = (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
    const uint32_t colour = screen.at(left, top);
    if (colour == plain) {
      std::this_thread::sleep_for(25ms);
      continue;
    }
    seen_block = true;
    for (int y = top; y < top + 8; ++y) {
      for (int x = left; x < left + 8; ++x) {
        ASSERT_EQ(screen.at(x, y), colour)
            << "the cursor does not fill its cell at " << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(seen_block) << "the top scan line of the cursor cell never changed";
  close_and_expect_end();
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramCursor,
                         testing::Values(ProgramCase{"luxo_prompt", LUXO_BINARY, "Space"},
                                         ProgramCase{"luxo_decoy", LUXO_BINARY,
                                                     "Space \"rings\" Enter Ins"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TypedKey {
  const char* xdotool_name;
  int ch, scan;
};

// Keys of the host keyboard (US layout on Xvfb) and what the program reads.
constexpr TypedKey k_typed_keys[] = {
    {"F1", 0, 59},       {"F10", 0, 68},        {"shift+F2", 0, 85},    {"Up", 0, 72},
    {"Down", 0, 80},     {"Left", 0, 75},       {"Right", 0, 77},       {"Home", 0, 71},
    {"End", 0, 79},      {"Prior", 0, 73},      {"Next", 0, 81},        {"Insert", 0, 82},
    {"Delete", 0, 83},   {"ctrl+Left", 0, 115}, {"ctrl+Right", 0, 116}, {"ctrl+Home", 0, 119},
    {"alt+d", 0, 32},    {"KP_Up", 0, 72},      {"KP_Home", 0, 71},     {"KP_Next", 0, 81},
    {"Return", 13, 28},  {"KP_Enter", 13, 28},  {"Escape", 27, 1},      {"BackSpace", 8, 14},
    {"Tab", 9, 15},      {"space", 32, 57},     {"a", 'a', 30},         {"shift+a", 'A', 30},
    {"shift+1", '!', 0}, {"5", '5', 6},         {"ctrl+s", 19, 31},     {"slash", '/', 0},
};

// Waits until the window's title is this one; returns the last title seen.
std::string wait_for_title(XServer& x, unsigned long window, const std::string& title) {
  std::string seen;
  for (int attempt = 0; attempt < 100; ++attempt) {
    seen = x.title(window);
    if (seen == title) break;
    std::this_thread::sleep_for(50ms);
  }
  return seen;
}

// The title names the program, and the file while its picture is shown;
// the wheel types Up and Down then, and nothing before or after.
TEST_F(WindowTest, TitleNamesTheViewedFileAndTheWheelScrollsItOnly) {
  start_probe({"--scale=1"});
  EXPECT_EQ(wait_for_title(*x_, window_, "window_probe"), "window_probe");
  const std::string where = std::to_string(window_);
  auto wheel = [&](const char* button) {
    ASSERT_TRUE(xdotool(*x_, {"mousemove", "--window", where, "320", "240", "click", button}));
  };
  wheel("5");  // ignored: no picture is shown
  type({"v"});
  ASSERT_EQ(program_->lines("viewing", 1, 10s).size(), 1u);
  EXPECT_EQ(wait_for_title(*x_, window_, "window_probe - RINGS.MAC"), "window_probe - RINGS.MAC");
  wheel("5");
  wheel("4");
  wheel("5");
  type({"e"});
  ASSERT_EQ(program_->lines("viewed", 1, 10s).size(), 1u);
  EXPECT_EQ(wait_for_title(*x_, window_, "window_probe"), "window_probe");
  wheel("4");  // ignored again
  type({"x"});
  const std::vector<std::string> expected = {"key 118 47", "key 0 80",   "key 0 72",
                                             "key 0 80",   "key 101 18", "key 120 45"};
  EXPECT_EQ(program_->lines("key ", expected.size(), 10s), expected);
  close_and_expect_end();
}

// The viewer opened on a file: the title names it, the wheel scrolls the
// picture as Down does in a headless run, and leaving the view for the
// file screen gives the title back to the program alone.
TEST_F(WindowTest, ViewerTitleAndWheelFollowThePicture) {
  TempDir drive;
  const auto file = drive.path() / "RINGS.MAC";
  std::filesystem::copy_file(std::filesystem::path(SAMPLES_DIR) / "RINGS.MAC", file);
  Program headless(LUXO_BINARY,
                   {"--display=headless", "--snap-dir=" + snaps_.str(),
                    "--keys=Snap:top Down Down Snap:scrolled", file.string()},
                   program_env(*x_));
  ASSERT_EQ(headless.wait(60s), 0) << headless.errors();
  const auto top = read_snapshot(snaps_.path() / "top.png");
  const auto scrolled = read_snapshot(snaps_.path() / "scrolled.png");
  ASSERT_TRUE(top && scrolled);
  ASSERT_NE(top->samples, scrolled->samples) << "Down does not scroll this picture";

  start(LUXO_BINARY, {"--scale=1", file.string()});
  EXPECT_EQ(wait_for_title(*x_, window_, "luxo - RINGS.MAC"), "luxo - RINGS.MAC");
  EXPECT_EQ(wait_for_match(*top), "");
  x_->focus(window_);
  ASSERT_TRUE(xdotool(*x_, {"mousemove", "--window", std::to_string(window_), "320", "240", "click",
                            "5", "sleep", "0.2", "click", "5"}));
  EXPECT_EQ(wait_for_match(*scrolled), "");
  type({"Escape"});
  EXPECT_EQ(wait_for_title(*x_, window_, "luxo"), "luxo");
  close_and_expect_end();
}

// A file whose name is no DOS name is opened under a made-up short name,
// but the title shows the host file's own name, whether the file came from
// the command line or was typed on the file screen of a mounted folder.
TEST_F(WindowTest, TheTitleShowsTheHostFilesOwnName) {
  TempDir drive;
  const auto file = drive.path() / "my picture with spaces.MAC";
  std::filesystem::copy_file(std::filesystem::path(SAMPLES_DIR) / "RINGS.MAC", file);
  const std::string title = "luxo - my picture with spaces.MAC";
  start(LUXO_BINARY, {"--scale=1", file.string()});
  EXPECT_EQ(wait_for_title(*x_, window_, title), title);
  type({"Escape"});
  EXPECT_EQ(wait_for_title(*x_, window_, "luxo"), "luxo");
  close_and_expect_end();

  start(LUXO_BINARY, {"--scale=1", "--mount=C:" + drive.str()});
  type({"space", "m", "y", "p", "i", "c", "t", "asciitilde", "1", "Return"});
  EXPECT_EQ(wait_for_title(*x_, window_, title), title);
  close_and_expect_end();
}

// The converter's view is the same loop: its title names the file too.
TEST_F(WindowTest, ConverterTitleNamesTheViewedFile) {
  TempDir drive;
  std::filesystem::copy_file(std::filesystem::path(SAMPLES_DIR) / "RINGS.MAC",
                             drive.path() / "RINGS.MAC");
  start(VORN_BINARY, {"--scale=1", "--mount=C:" + drive.str()});
  EXPECT_EQ(wait_for_title(*x_, window_, "vorn"), "vorn");
  type({"F4", "r", "i", "n", "g", "s", "Return", "space"});
  EXPECT_EQ(wait_for_title(*x_, window_, "vorn - RINGS.MAC"), "vorn - RINGS.MAC");
  type({"Escape"});
  EXPECT_EQ(wait_for_title(*x_, window_, "vorn"), "vorn");
  close_and_expect_end();
}

// A file dropped on the viewer opens as when the command line names it:
// its folder on a drive of its own, its picture on view, and its folder's
// file screen after the view. Dropped during a view, it takes the view's
// place.
TEST_F(WindowTest, FileDroppedOnTheViewerOpensAsOnTheCommandLine) {
  constexpr int k_list_rows = 5;  // the prompt, the folder and its files
  TempDir folder;
  for (const char* name : {"RINGS.MAC", "GREYS.MAC"}) {
    std::filesystem::copy_file(std::filesystem::path(SAMPLES_DIR) / name, folder.path() / name);
  }
  const auto rings = folder.path() / "RINGS.MAC";
  const auto greys = folder.path() / "GREYS.MAC";
  Program headless(
      LUXO_BINARY,
      {"--display=headless", "--snap-dir=" + snaps_.str(),
       "--keys=Snap:rings Space Snap:greys Esc Snap:list", rings.string(), greys.string()},
      program_env(*x_));
  ASSERT_EQ(headless.wait(60s), 0) << headless.errors();
  const auto rings_snap = read_snapshot(snaps_.path() / "rings.png");
  const auto greys_snap = read_snapshot(snaps_.path() / "greys.png");
  const auto list_snap = read_snapshot(snaps_.path() / "list.png");
  ASSERT_TRUE(rings_snap && greys_snap && list_snap);
  const auto [list_row, list_column] = snapshot_cursor(snaps_.path() / "list.txt");

  start(LUXO_BINARY, {"--scale=1"});
  type({"space"});  // past the banner to the file screen
  ASSERT_TRUE(x_->drop_file(window_, rings.string()));
  EXPECT_EQ(wait_for_title(*x_, window_, "luxo - RINGS.MAC"), "luxo - RINGS.MAC");
  EXPECT_EQ(wait_for_match(*rings_snap), "");
  ASSERT_TRUE(x_->drop_file(window_, greys.string()));
  EXPECT_EQ(wait_for_title(*x_, window_, "luxo - GREYS.MAC"), "luxo - GREYS.MAC");
  EXPECT_EQ(wait_for_match(*greys_snap), "");
  type({"Escape"});
  EXPECT_EQ(wait_for_title(*x_, window_, "luxo"), "luxo");
  // The list of the dropped file's folder; the free space below it changes
  // from run to run.
  EXPECT_EQ(wait_for_match(*list_snap, list_row, list_column, k_list_rows), "");
  close_and_expect_end();
}

// The converter types the dropped file's name into the F2 field while it is
// being edited, and ignores a drop at any other time.
TEST_F(WindowTest, FileDroppedOnTheConverterIsTypedIntoTheF2FieldOnly) {
  TempDir drive, folder;
  const auto rings = folder.path() / "RINGS.MAC";
  std::filesystem::copy_file(std::filesystem::path(SAMPLES_DIR) / "RINGS.MAC", rings);
  Program headless(VORN_BINARY,
                   {"--display=headless", "--snap-dir=" + snaps_.str(), "--mount=C:" + drive.str(),
                    "--mount=D:" + folder.str(), "--keys=F2 \"D:\\RINGS.MAC\" Snap:typed"},
                   program_env(*x_));
  ASSERT_EQ(headless.wait(60s), 0) << headless.errors();
  const auto typed = read_snapshot(snaps_.path() / "typed.png");
  ASSERT_TRUE(typed.has_value());
  const auto [row, column] = snapshot_cursor(snaps_.path() / "typed.txt");

  start(VORN_BINARY, {"--scale=1", "--mount=C:" + drive.str()});
  ASSERT_TRUE(x_->drop_file(window_, rings.string()));  // at the menu: ignored
  type({"F2"});
  ASSERT_TRUE(x_->drop_file(window_, rings.string()));
  EXPECT_EQ(wait_for_match(*typed, row, column), "");
  close_and_expect_end();
}

TEST_F(WindowTest, HostKeysArriveAsBiosKeys) {
  start_probe();
  std::size_t index = 0;
  for (const TypedKey& k : k_typed_keys) {
    SCOPED_TRACE(k.xdotool_name);
    type({k.xdotool_name});
    const auto lines = program_->lines("key ", ++index, 10s);
    ASSERT_EQ(lines.size(), index) << "the key did not arrive";
    EXPECT_EQ(lines.back(), "key " + std::to_string(k.ch) + " " + std::to_string(k.scan));
  }
  close_and_expect_end();
  EXPECT_EQ(program_->lines("key ", 0, 0ms).size(), std::size(k_typed_keys));
}

TEST_F(WindowTest, HeldKeyRepeatsAfterADelay) {
  start_probe();
  x_->focus(window_);
  ASSERT_TRUE(xdotool(*x_, {"keydown", "Right", "sleep", "1.5", "keyup", "Right"}));
  type({"x"});  // marks the end of the repeats
  ASSERT_EQ(program_->lines("key 120", 1, 10s).size(), 1u);
  const auto rights = program_->lines("key 0 77", 0, 0ms);
  // One press, then 20 keys a second after half a second: about 21.
  EXPECT_GE(rights.size(), 8u);
  EXPECT_LE(rights.size(), 35u);
  close_and_expect_end();
}

// Waits until the window has this size.
std::pair<int, int> wait_for_size(XServer& x, unsigned long window, std::pair<int, int> size) {
  std::pair<int, int> now;
  for (int attempt = 0; attempt < 100; ++attempt) {
    now = x.window_size(window);
    if (now == size) break;
    std::this_thread::sleep_for(50ms);
  }
  return now;
}

TEST_F(WindowTest, AltEnterTogglesFullScreenAndIsNoKey) {
  x_->serve_full_screen();
  start_probe({"--scale=1", "--snap-dir=" + snaps_.str(), script("t")});
  const auto snap = read_snapshot(snaps_.path() / "screen.png");
  ASSERT_TRUE(snap.has_value());
  type({"alt+Return"});
  EXPECT_EQ(wait_for_size(*x_, window_, {k_screen_width, k_screen_height}),
            std::pair(k_screen_width, k_screen_height))
      << "no full screen";
  EXPECT_EQ(wait_for_match(*snap), "") << "in full screen";
  type({"alt+Return"});
  EXPECT_EQ(wait_for_size(*x_, window_, {640, 480}), std::pair(640, 480))
      << "full screen did not end";
  EXPECT_EQ(wait_for_match(*snap), "") << "back in the window";
  type({"x"});
  ASSERT_EQ(program_->lines("key 120", 1, 10s).size(), 1u);
  EXPECT_EQ(program_->lines("key ", 0, 0ms), (std::vector<std::string>{"key 116 20", "key 120 45"}))
      << "Alt-Enter reached the program";
  close_and_expect_end();
}

// On a bare X server nobody grants full screen, and nobody enforces a
// size: Alt-Enter and a smaller window still give the picture, centred,
// with black bars and nothing left of an earlier frame.
TEST_F(WindowTest, WithoutAWindowManagerAltEnterAndResizingStayCentred) {
  start_probe({"--scale=2", "--snap-dir=" + snaps_.str(), script("t")});
  const auto snap = read_snapshot(snaps_.path() / "screen.png");
  ASSERT_TRUE(snap.has_value());
  const std::pair<int, int> windowed = x_->window_size(window_);
  for (const auto& size : {std::pair(k_screen_width, k_screen_height), windowed}) {
    type({"alt+Return"});
    EXPECT_EQ(wait_for_size(*x_, window_, size), size) << "Alt-Enter did not reach this size";
    EXPECT_EQ(wait_for_match(*snap), "") << "after Alt-Enter";
  }
  for (const auto& [width, height] :
       {std::pair(1000, 480), std::pair(640, 480), std::pair(640, 800)}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    x_->resize(window_, width, height);
    EXPECT_EQ(wait_for_match(*snap), "");
  }
  close_and_expect_end();
}

TEST_F(WindowTest, KeyTrapFiresWhileTheProgramIsBusy) {
  start_probe();
  type({"w"});  // two seconds of drawing-like work with F9 trapped
  ASSERT_EQ(program_->lines("key 119", 1, 10s).size(), 1u);
  type({"F9"});
  ASSERT_EQ(program_->lines("busy done", 1, 20s).size(), 1u);
  const std::string out = program_->output();
  const auto trap = out.find("trap F9");
  ASSERT_NE(trap, std::string::npos) << out;
  EXPECT_LT(trap, out.find("busy done")) << "the trap ran only after the busy work";
  EXPECT_EQ(out.find("key 0 67"), std::string::npos) << "the trapped key reached the buffer";
  close_and_expect_end();
}

struct IdleCase {
  const char* name;
  const char* key;  // the screen the program waits on
  double bound;     // processor seconds allowed a second of waiting
};

void PrintTo(const IdleCase& c, std::ostream* os) {
  *os << c.name;
}

class WindowIdle : public WindowTest, public testing::WithParamInterface<IdleCase> {};

// A waiting program sleeps on the event queue until something falls due:
// a still picture needs nothing, a blinking cursor one cell every 133 ms.
// The bounds are generous for a loaded machine; a program that polls every
// few milliseconds, as it once did, exceeds them.
TEST_P(WindowIdle, WaitingProgramSleeps) {
  const IdleCase& c = GetParam();
  constexpr double k_seconds = 2;
  start_probe({"--scale=1"});
  type({c.key});
  ASSERT_EQ(program_->lines("key " + std::to_string(int{c.key[0]}), 1, 10s).size(), 1u);
  std::this_thread::sleep_for(1s);
  const double before = program_->cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(k_seconds));
  const double used = program_->cpu_seconds() - before;
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("[ figure   ] %s: %.4f processor seconds a second of waiting\n", c.name,
              used / waited);
  EXPECT_LT(used / waited, c.bound) << "processor seconds a second of waiting";
  close_and_expect_end();
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowIdle,
                         testing::Values(IdleCase{"still_picture", "g", 0.005},
                                         IdleCase{"blinking_cursor", "u", 0.01}),
                         [](const auto& info) { return std::string(info.param.name); });

// A program that polls the keyboard between pieces of work it shows is not
// held up by the sleep of a waiting one: it sleeps a few milliseconds a
// poll, not until the next thing falls due.
TEST_F(WindowTest, PollingBetweenVisibleWorkIsNotSlowed) {
  start_probe({"--scale=1"});
  type({"n"});
  const std::string prefix = "counted, asleep for ";
  const auto done = program_->lines(prefix, 1, 60s);
  ASSERT_EQ(done.size(), 1u);
  const long ms = std::strtol(done[0].c_str() + prefix.size(), nullptr, 10);
  std::printf("[ figure   ] %s\n", done[0].c_str());
  // About 5 ms asleep a poll; sleeping to the next display refresh would
  // be three times that.
  EXPECT_LT(ms, 2000) << done[0];
  close_and_expect_end();
}

// A field of /proc/PID/status, in its own unit (kB for sizes); -1 if none.
long process_status(pid_t pid, const std::string& field) {
  const std::string text = test_support::read_text("/proc/" + std::to_string(pid) + "/status");
  const auto at = text.find("\n" + field + ":");
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + field.size() + 2, nullptr, 10);
}

// The window costs little memory: no graphics renderer with its libraries
// and threads, just the window's pixels.
TEST_F(WindowTest, ShowsTheScreenInLittleMemory) {
  start_probe({"--scale=1", "--snap-dir=" + snaps_.str(), script("f")});
  ASSERT_TRUE(read_snapshot(snaps_.path() / "screen.png").has_value());
  std::this_thread::sleep_for(500ms);
  const long resident_kb = process_status(program_->pid(), "VmRSS");
  const long threads = process_status(program_->pid(), "Threads");
  std::printf("[ figure   ] %.1f MB resident, %ld threads\n", resident_kb / 1024.0, threads);
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory makes the figure meaningless";
#else
  EXPECT_GT(resident_kb, 0);
  EXPECT_LT(resident_kb, 40 * 1024);
  EXPECT_LE(threads, 4);
#endif
  close_and_expect_end();
}

TEST_F(WindowTest, AutomaticDisplayIsTheWindowWhenAnXServerIsThere) {
  setenv("DISPLAY", x_->display_name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_TRUE(platform::sdl::display_present());
  EXPECT_EQ(platform::choose_display(platform::DisplayKind::automatic),
            platform::DisplayKind::window);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramThroughItsExit) {
  start_probe({"--snap-dir=" + snaps_.str()});
  close_and_expect_end();
  // The program's own end wrote the final snapshot.
  EXPECT_TRUE(std::filesystem::exists(snaps_.path() / "final.txt"));
}

// The beep is silent and nothing reaches the terminal: neither with no
// audio driver at all nor with a sound library that finds no sound card.
// SIGTERM and SIGINT end the program through its own exit, as closing the
// window does (the final snapshot is written), with the status that says
// which signal it was.
TEST_F(WindowTest, TerminateSignalEndsTheProgramWithItsStatus) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    TempDir snaps;
    start_probe({"--snap-dir=" + snaps.str()});
    ASSERT_EQ(kill(program_->pid(), signal_number), 0);
    const auto status = program_->wait(20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 128 + signal_number) << program_->errors();
    EXPECT_TRUE(std::filesystem::exists(snaps.path() / "final.txt"));
  }
}

// PrintScreen writes the screen, the same picture as a snapshot, into the
// current folder under a fresh name each time, and does not reach the
// program.
TEST_F(WindowTest, PrintScreenWritesTheScreenAsAPng) {
  TempDir folder;
  std::filesystem::create_directory(folder.path() / "snaps");
  test_support::write_text(folder.path() / "screen-0001.png", "taken");
  program_ = std::make_unique<Program>(
      WINDOW_PROBE_BINARY,
      std::vector<std::string>{"--display=window", "--snap-dir=snaps", script("f")},
      program_env(*x_), folder.str());
  window_ = x_->find_window(program_->pid());
  ASSERT_NE(window_, 0u) << program_->errors();
  const auto snap = read_snapshot(folder.path() / "snaps" / "screen.png");
  ASSERT_TRUE(snap.has_value());
  type({"Print", "Print"});
  for (const char* name : {"screen-0002.png", "screen-0003.png"}) {
    SCOPED_TRACE(name);
    const auto shot = read_snapshot(folder.path() / name);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, snap->width);
    EXPECT_EQ(shot->height, snap->height);
    EXPECT_EQ(shot->samples, snap->samples);
  }
  EXPECT_EQ(test_support::read_text(folder.path() / "screen-0001.png"), "taken");
  close_and_expect_end();
  EXPECT_EQ(program_->errors(), "");
  EXPECT_EQ(program_->lines("key ", 0, 0ms), std::vector<std::string>{"key 102 33"})
      << "PrintScreen reached the program";
}

// A screen file that cannot be written (the current folder is gone) is one
// line of the program's, named as its other messages are.
TEST_F(WindowTest, PrintScreenThatCannotWriteSaysSoAsTheProgram) {
  const struct {
    const char* name;
    const char* binary;
  } programs[] = {{"luxo", LUXO_BINARY}, {"vorn", VORN_BINARY}};
  for (const auto& p : programs) {
    SCOPED_TRACE(p.name);
    TempDir folder;
    const auto gone = folder.path() / "gone";
    std::filesystem::create_directory(gone);
    program_ = std::make_unique<Program>(p.binary, std::vector<std::string>{"--display=window"},
                                         program_env(*x_), gone.string());
    window_ = x_->find_window(program_->pid());
    ASSERT_NE(window_, 0u) << program_->errors();
    std::filesystem::remove(gone);
    type({"Print"});
    std::string errors;
    for (int attempt = 0; attempt < 200 && errors.find('\n') == std::string::npos; ++attempt) {
      std::this_thread::sleep_for(50ms);
      errors = program_->errors();
    }
    EXPECT_EQ(errors, std::string(p.name) + ": screen-0001.png: no such file or directory\n");
    close_and_expect_end();
  }
}

TEST_F(WindowTest, BeepsQuietlyWithoutAnAudioDevice) {
  const std::vector<std::vector<std::string>> setups = {
      {"SDL_AUDIODRIVER=no-such-driver"}, {"SDL_AUDIODRIVER=alsa", "ALSA_CARD=NoSuchCard"}};
  for (const auto& setup : setups) {
    SCOPED_TRACE(setup.back());
    std::vector<std::string> env = program_env(*x_);
    std::erase_if(env, [](const std::string& e) { return e.rfind("SDL_AUDIODRIVER=", 0) == 0; });
    env.insert(env.end(), setup.begin(), setup.end());
    program_ = std::make_unique<Program>(WINDOW_PROBE_BINARY,
                                         std::vector<std::string>{"--display=window"}, env);
    window_ = x_->find_window(program_->pid());
    ASSERT_NE(window_, 0u) << program_->errors();
    type({"b", "b"});
    EXPECT_EQ(program_->lines("beeped", 2, 10s).size(), 2u);
    close_and_expect_end();
    EXPECT_EQ(program_->errors(), "");
  }
}

}  // namespace
}  // namespace window_test
