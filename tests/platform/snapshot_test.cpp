// Snapshot pictures: whatever the screen holds, the PNG decodes (through
// libpng and through netpbm's reader) to exactly the colours render_screen
// gives, which is what the window shows.
#include "engine/platform/snapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "engine/format/png_writer.h"
#include "tests/support/process.h"
#include "tests/support/tools.h"

namespace platform {
namespace {

using test_support::read_bytes;
using test_support::TempDir;

// What fill_memory stores in every byte of video memory.
enum class Fill { zeros, ones, random };

// One screen to test. The background and palette count in four-colour mode only; set_mode ignores
// them in the others.
struct Case {
  const char* name;
  ScreenMode mode;
  Fill fill;
  int background = 0;
  int palette = 1;
};

// Call this before fill_memory: setting a mode blanks the screen and would wipe out the pattern.
void set_mode(Video& video, const Case& c) {
  switch (c.mode) {
    case ScreenMode::text:
      video.set_text_mode();
      break;
    case ScreenMode::two_colour:
      video.set_two_colour_mode();
      break;
    case ScreenMode::four_colour:
      video.set_four_colour_mode();
      video.set_background_and_palette(c.background, c.palette);
      break;
  }
}

// Writes straight to video memory, past the drawing routines, so bytes that no drawing call would
// leave there are covered too. The standard fixes the sequence of mt19937, so a seed gives the
// same screen on every run; zeros and ones do not use it.
void fill_memory(Video& video, Fill fill, unsigned seed) {
  std::mt19937 random(seed);
  for (auto& byte : video.memory()) {
    switch (fill) {
      case Fill::zeros:
        byte = 0;
        break;
      case Fill::ones:
        byte = 0xFF;
        break;
      case Fill::random:
        // Keeps the low 8 bits of each 32-bit number.
        byte = static_cast<uint8_t>(random());
        break;
    }
  }
}

// Each name becomes a file name in the test's folder and goes unquoted into a shell command, so
// names must differ and keep to characters the shell takes literally.
const Case k_cases[] = {
    {"text-random", ScreenMode::text, Fill::random},
    {"text-zeros", ScreenMode::text, Fill::zeros},
    {"text-ones", ScreenMode::text, Fill::ones},
    {"two-random", ScreenMode::two_colour, Fill::random},
    {"two-ones", ScreenMode::two_colour, Fill::ones},
    {"four-random-p1", ScreenMode::four_colour, Fill::random, 1, 1},
    {"four-random-p0", ScreenMode::four_colour, Fill::random, 9, 0},
    {"four-random-bright-bg", ScreenMode::four_colour, Fill::random, 15, 1},
    {"four-zeros", ScreenMode::four_colour, Fill::zeros, 4, 0},
};

TEST(SnapshotPicture, DecodesToTheRenderedScreenInEveryMode) {
  TempDir dir;
  unsigned seed = 1;
  for (const Case& c : k_cases) {
    SCOPED_TRACE(c.name);
    Video video;
    set_mode(video, c);
    // The seed rises before use, so the first row gets 2 and the next 3, and no two random screens
    // share a pattern.
    fill_memory(video, c.fill, ++seed);
    ASSERT_TRUE(write_snapshot(dir.str(), c.name, video, 0));
    const format::Image expected = render_screen(video);
    const auto decoded = format::decode_png_rgb(read_bytes(dir.file(std::string(c.name) + ".png")));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->width, expected.width);
    EXPECT_EQ(decoded->height, expected.height);
    EXPECT_TRUE(decoded->samples == expected.samples);
  }
}

TEST(SnapshotPicture, NetpbmReadsTheSameColours) {
  LUXO_REQUIRE_TOOL(test_support::have_tool("pngtopnm") && test_support::have_tool("ppmtoppm"),
                    "netpbm (pngtopnm, ppmtoppm)");
  TempDir dir;
  unsigned seed = 100;
  for (const Case& c : k_cases) {
    SCOPED_TRACE(c.name);
    Video video;
    set_mode(video, c);
    fill_memory(video, c.fill, ++seed);
    ASSERT_TRUE(write_snapshot(dir.str(), c.name, video, 0));
    const std::string png = dir.file(std::string(c.name) + ".png");
    const std::string ppm = dir.file(std::string(c.name) + ".ppm");
    // pngtopnm writes a black-and-white picture as a bitmap; ppmtoppm turns
    // whatever it wrote into 8-bit RGB.
    const std::string command =
        "pngtopnm " + png + " 2>/dev/null | ppmtoppm > " + ppm + " 2>/dev/null";
    // The shell returns the status of ppmtoppm, the last command in the pipe. Wrong output from
    // pngtopnm shows in the byte comparison below.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const format::Image expected = render_screen(video);
    // A binary PPM is this short header followed by three bytes per pixel without padding, the
    // layout of the rendered samples, so the whole file can be compared byte for byte.
    const std::string header =
        "P6\n" + std::to_string(expected.width) + " " + std::to_string(expected.height) + "\n255\n";
    std::vector<unsigned char> wanted(header.begin(), header.end());
    wanted.insert(wanted.end(), expected.samples.begin(), expected.samples.end());
    EXPECT_TRUE(read_bytes(ppm) == wanted);
  }
}

TEST(IndexedPng, RefusesPalettesThatDoNotFitTheDepth) {
  // Two bits for each of 8 pixels make 2 bytes a row, and 8 rows make 16. At one bit the same 16
  // bytes cover 16 rows, which is why a height of 17 is refused below.
  const std::vector<uint8_t> pixels(16, 0);  // 8 x 8 at two bits
  // Three bytes a colour: 9 bytes are three colours, too many for the two that one bit can tell
  // apart, while the 4 bytes of ragged are no whole number of colours.
  const std::vector<uint8_t> three_colours(9, 0);
  const std::vector<uint8_t> ragged(4, 0);
  EXPECT_FALSE(format::encode_png_indexed(8, 8, 1, three_colours, pixels));
  EXPECT_FALSE(format::encode_png_indexed(8, 8, 2, ragged, pixels));
  EXPECT_FALSE(format::encode_png_indexed(8, 8, 3, three_colours, pixels));
  EXPECT_FALSE(format::encode_png_indexed(8, 8, 2, {}, pixels));
  // Cut to 6 bytes, two colours, the palette fits one bit, which leaves the missing row of pixels
  // as the reason to refuse.
  EXPECT_FALSE(format::encode_png_indexed(8, 17, 1, std::span(three_colours).first(6), pixels));
  // A palette may be smaller than its depth allows: three colours where two bits could index four.
  EXPECT_TRUE(format::encode_png_indexed(8, 8, 2, three_colours, pixels));
}

}  // namespace
}  // namespace platform
