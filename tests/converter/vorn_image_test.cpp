// End-to-end runs of `vorn --convert` on images: formats told by content,
// the fits, the dithers, transparency, colour profiles and orientation, bad
// and oversized inputs, and the picture read back by the viewer and netpbm.
// The fixtures are made with ImageMagick.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::run_program;
using test_support::RunResult;
using test_support::TempDir;
using Bytes = std::vector<unsigned char>;

constexpr int k_width = 576;
constexpr int k_height = 720;

std::string shell_quoted(const std::string& s) {
  std::string out = "'";
  for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

// A page read from a PBM: one byte a pixel, 1 for white.
struct Page {
  std::vector<uint8_t> white;
  bool at(int x, int y) const { return white[std::size_t(y) * k_width + x] != 0; }
  // The share of white pixels in a rectangle (right and bottom excluded).
  double white_share(int left, int top, int right, int bottom) const {
    long count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += at(x, y);
    return double(count) / (double(right - left) * double(bottom - top));
  }
  double mean() const { return white_share(0, 0, k_width, k_height); }
};

// A raw PBM of 576 x 720 (a header of "P4", the width and the height).
Page read_pbm(const fs::path& path) {
  const Bytes bytes = read_bytes(path);
  Page page;
  page.white.resize(std::size_t(k_width) * k_height);
  std::size_t at = 0;
  std::vector<std::string> fields;
  while (fields.size() < 3 && at < bytes.size()) {
    while (at < bytes.size() && std::isspace(bytes[at])) ++at;
    std::string field;
    while (at < bytes.size() && !std::isspace(bytes[at])) field += char(bytes[at++]);
    fields.push_back(field);
  }
  ++at;
  EXPECT_EQ(fields, (std::vector<std::string>{"P4", "576", "720"})) << path;
  if (bytes.size() < at + 72u * 720u) {
    ADD_FAILURE() << path << " is too short";
    return page;
  }
  const std::string header(bytes.begin(), bytes.begin() + at);
  for (int y = 0; y < k_height; ++y)
    for (int x = 0; x < k_width; ++x) {
      const uint8_t byte = bytes[header.size() + std::size_t(y) * 72 + x / 8];
      page.white[std::size_t(y) * k_width + x] = ((byte >> (7 - x % 8)) & 1) ? 0 : 1;
    }
  return page;
}

double linear_of(int srgb) {
  const double c = srgb / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

class VornImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LUXO_REQUIRE_TOOL(test_support::have_tool("convert"), "ImageMagick's convert");
  }

  // Runs ImageMagick's convert with these arguments in the test's folder.
  void magick(const std::string& args) {
    const std::string command = "cd " + shell_quoted(dir.str()) + " && convert " + args;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  RunResult vorn(std::vector<std::string> args) {
    for (std::string& arg : args) {
      if (arg.rfind("--out-dir=", 0) == 0) arg = "--out-dir=" + dir.file(arg.substr(10));
      if (arg.rfind("--", 0) != 0 && arg != "-") arg = dir.file(arg);
    }
    return run_program(VORN_BINARY, args);
  }

  // Converts IN to a PBM and reads it.
  Page page_of(const std::string& in, std::vector<std::string> options = {}) {
    const std::string out = in + "-" + std::to_string(++runs) + ".pbm";
    options.insert(options.begin(), {"--convert", in, out});
    const RunResult run = vorn(options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return read_pbm(dir.path() / out);
  }

  TempDir dir;
  int runs = 0;
};

// Left half black, right half white, 300 x 200.
constexpr const char* k_halves =
    "-size 300x200 xc:white -fill black -draw 'rectangle 0,0 149,199' -colorspace sRGB";

// Every format is told by its content: the files have no extension.
TEST_F(VornImageTest, EveryFormatIsReadByItsContent) {
  struct Format {
    const char* name;
    const char* magick;  // what ImageMagick writes
  };
  const Format formats[] = {{"PNG", "png:"},   {"JPEG", "jpg:"}, {"GIF", "gif:"}, {"WebP", "webp:"},
                            {"TIFF", "tiff:"}, {"BMP", "bmp3:"}, {"BMP", "bmp:"}, {"PPM", "ppm:"},
                            {"PGM", "pgm:"},   {"PBM", "pbm:"},  {"PAM", "pam:"}};
  for (const Format& format : formats) {
    SCOPED_TRACE(format.magick);
    std::string name = std::string("image-") + format.magick;
    name.pop_back();  // the ":"
    magick(std::string(k_halves) + " " + format.magick + shell_quoted(name));
    const Page page = page_of(name);
    // 576 x 384 in the middle of the page: black on the left, white on the
    // right, white margins above and below.
    EXPECT_LT(page.white_share(10, 180, 278, 540), 0.02);
    EXPECT_GT(page.white_share(298, 180, 566, 540), 0.98);
    EXPECT_EQ(page.white_share(0, 0, k_width, 164), 1.0);
    EXPECT_EQ(page.white_share(0, 556, k_width, k_height), 1.0);
  }
}

// A GIF's first frame and a TIFF's first page, not the ones after.
TEST_F(VornImageTest, AnAnimationGivesItsFirstFrameAndATiffItsFirstPage) {
  for (const char* kind : {"gif:", "tiff:"}) {
    SCOPED_TRACE(kind);
    std::string name = std::string("pages-") + kind;
    name.pop_back();
    magick("-size 300x200 xc:white -size 300x200 xc:black -colorspace sRGB " + std::string(kind) +
           shell_quoted(name));
    EXPECT_EQ(page_of(name).mean(), 1.0);
  }
}

// A TIFF of floating-point samples is light from 0 to 1 whether it has one
// band or three: the grey one was read as 0 to 255, and was black.
TEST_F(VornImageTest, AFloatingPointTiffIsTheSameGreyInOneBandAsInThree) {
  // ImageMagick writes them with a warning it ends in status 1.
  const std::string floats = " -define quantum:format=floating-point -depth 32 ";
  magick("-size 100x100 xc:gray50 -colorspace gray" + floats + "grey.tif 2>/dev/null || true");
  magick("-size 100x100 xc:gray50 -colorspace sRGB -type TrueColor" + floats +
         "rgb.tif 2>/dev/null || true");
  const double grey = page_of("grey.tif").mean();
  const double rgb = page_of("rgb.tif").mean();
  EXPECT_GT(grey, 0.5);
  EXPECT_NEAR(grey, rgb, 0.01);
}

// Text that begins like an image's signature stays printer art.
TEST_F(VornImageTest, TextThatLooksLikeASignatureStaysPrinterArt) {
  for (const char* text :
       {"BM is a file\r\n", "P5 runs 6 laps\r\n", "P7\r\nwidth\r\n", "II* not tiff\r\n"}) {
    SCOPED_TRACE(text);
    test_support::write_text(dir.path() / "art.txt", text);
    const RunResult run = vorn({"--convert", "--force", "art.txt", "art.MAC"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(VornImageTest, EachFitPutsTheMarginsWhereTheyBelong) {
  // A wide image: a white quarter each side of a black half.
  magick("-size 400x100 xc:white -fill black -draw 'rectangle 100,0 299,99' wide.png");
  // contain: 576 x 144, centred; margins above and below.
  const Page contain = page_of("wide.png", {"--fit=contain"});
  EXPECT_EQ(contain.white_share(0, 0, k_width, 286), 1.0);
  EXPECT_EQ(contain.white_share(0, 434, k_width, k_height), 1.0);
  EXPECT_LT(contain.white_share(150, 292, 426, 428), 0.01);
  EXPECT_GT(contain.white_share(0, 292, 138, 428), 0.99);
  // cover: 2880 x 720 cut to its middle, which is all black.
  EXPECT_LT(page_of("wide.png", {"--fit=Cover"}).mean(), 0.01);  // any case
  // stretch: the black half is the middle half of the page, top to bottom.
  const Page stretch = page_of("wide.png", {"--fit=stretch"});
  EXPECT_LT(stretch.white_share(150, 0, 426, k_height), 0.01);
  EXPECT_GT(stretch.white_share(0, 0, 138, k_height), 0.99);
  EXPECT_GT(stretch.white_share(438, 0, k_width, k_height), 0.99);

  // A tall image in contain: margins left and right.
  magick("-size 100x400 xc:black tall.png");
  const Page tall = page_of("tall.png");
  EXPECT_EQ(tall.white_share(0, 0, 196, k_height), 1.0);
  EXPECT_EQ(tall.white_share(380, 0, k_width, k_height), 1.0);
  EXPECT_LT(tall.white_share(202, 0, 374, k_height), 0.01);
}

// An image so long that covering the page would make it more than libvips
// takes (576 x 115,200,000) covers the page with its middle: black, between
// white ends.
TEST_F(VornImageTest, ALongImageCoversThePageWithItsMiddle) {
  const auto line = [](int n) {
    return std::string(n / 4, '\xff') + std::string(n - n / 2, '\0') + std::string(n / 4, '\xff');
  };
  test_support::write_text(dir.path() / "long.pgm", "P5\n1 200000\n255\n" + line(200000));
  test_support::write_text(dir.path() / "wide.pgm", "P5\n200000 1\n255\n" + line(200000));
  for (const char* name : {"long.pgm", "wide.pgm"}) {
    SCOPED_TRACE(name);
    EXPECT_LT(page_of(name, {"--fit=cover"}).mean(), 0.01);
  }
}

// Each dither of a flat grey lights the share of pixels that the grey's
// linear-light value asks for; threshold takes each pixel to the nearer end
// in linear light.
TEST_F(VornImageTest, EachDitherKeepsTheBrightnessOfAFlatGrey) {
  for (const int grey : {40, 90, 128, 190, 230}) {
    const std::string name = "grey" + std::to_string(grey) + ".png";
    magick("-size 300x400 xc:'rgb(" + std::to_string(grey) + "," + std::to_string(grey) + "," +
           std::to_string(grey) + ")' " + name);
    for (const char* method : {"atkinson", "floyd-steinberg", "ordered"}) {
      SCOPED_TRACE(std::string(method) + " " + name);
      const Page page = page_of(name, {"--fit=stretch", std::string("--dither=") + method});
      EXPECT_NEAR(page.mean(), linear_of(grey), 0.02);
    }
    const Page page = page_of(name, {"--fit=stretch", "--dither=threshold"});
    EXPECT_EQ(page.mean(), linear_of(grey) >= 0.5 ? 1.0 : 0.0) << name;
  }
}

// A gradient from black to white: each band of columns as bright as the
// source there, in linear light.
TEST_F(VornImageTest, EachDitherFollowsAGradient) {
  magick("-size 720x576 gradient:black-white -rotate 90 -flop -colorspace sRGB ramp.png");
  for (const char* method : {"atkinson", "floyd-steinberg", "ordered", "threshold"}) {
    SCOPED_TRACE(method);
    const Page page = page_of("ramp.png", {std::string("--dither=") + method});
    double previous = -1;
    for (int band = 0; band < k_width; band += 48) {
      const double share = page.white_share(band, 0, band + 48, k_height);
      EXPECT_GE(share, previous - 0.01) << "columns " << band;
      previous = share;
      if (std::string(method) == "threshold") continue;
      // The source's mean over the band (sRGB values 0 to 255 across 576
      // columns).
      double expected = 0;
      for (int x = band; x < band + 48; ++x)
        expected += linear_of(int(std::lround(x * 255.0 / 575)));
      EXPECT_NEAR(share, expected / 48, 0.03) << "columns " << band;
    }
  }
}

TEST_F(VornImageTest, InvertMakesANegativeAndKeepsTheMarginsWhite) {
  magick("-size 100x400 xc:'rgb(90,90,90)' tall-grey.png");
  const Page page = page_of("tall-grey.png", {"--invert", "--dither=floyd-steinberg"});
  EXPECT_NEAR(page.white_share(204, 0, 372, k_height), 1 - linear_of(90), 0.02);
  EXPECT_EQ(page.white_share(0, 0, 196, k_height), 1.0);
}

// Transparency is laid on white: a fully transparent image is white, half
// transparent black a mid grey.
TEST_F(VornImageTest, TransparencyIsLaidOnWhite) {
  magick("-size 300x400 xc:none clear.png");
  EXPECT_EQ(page_of("clear.png", {"--fit=stretch"}).mean(), 1.0);
  magick("-size 300x400 xc:'rgba(0,0,0,0.5)' half.png");
  const double mean = page_of("half.png", {"--fit=stretch", "--dither=floyd-steinberg"}).mean();
  EXPECT_NEAR(mean, linear_of(128), 0.03);
}

// An embedded profile is applied: a grey of 128 under a profile whose tone
// curve is L* is darker than the same grey in sRGB.
TEST_F(VornImageTest, AnEmbeddedProfileIsApplied) {
  const char* profile = "/usr/share/color/icc/LStar-RGB.icc";
  LUXO_REQUIRE_TOOL(fs::exists(profile), "the icc-profiles-free package");
  magick("-size 300x400 xc:'rgb(128,128,128)' plain.png");
  magick("-size 300x400 xc:'rgb(128,128,128)' -profile " + std::string(profile) +
         " PNG24:tagged.png");
  const std::vector<std::string> options = {"--fit=stretch", "--dither=floyd-steinberg"};
  EXPECT_NEAR(page_of("plain.png", options).mean(), linear_of(128), 0.01);
  // L* 50 is a luminance of 0.184.
  EXPECT_NEAR(page_of("tagged.png", options).mean(), 0.184, 0.01);
}

// A JPEG whose EXIF orientation says "turn a quarter clockwise" is shown
// upright: the black left half becomes the top half.
TEST_F(VornImageTest, ExifOrientationTurnsTheImageUpright) {
  magick(std::string(k_halves) + " halves.jpg");
  Bytes jpeg = read_bytes(dir.path() / "halves.jpg");
  // An APP1 segment with a little-endian TIFF block holding one entry,
  // Orientation (0x0112) = 6, put right after the start marker.
  const Bytes exif = {0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,    'I',  'I',
                      0x2A, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x12, 0x01, 0x03, 0x00,
                      0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
  test_support::write_bytes(dir.path() / "turned.jpg", jpeg);
  const Page page = page_of("turned.jpg");
  // 200 x 300 upright, as 480 x 720 in the middle of the page.
  EXPECT_LT(page.white_share(60, 10, 516, 350), 0.02);
  EXPECT_GT(page.white_share(60, 370, 516, 710), 0.98);
  EXPECT_EQ(page.white_share(0, 0, 44, k_height), 1.0);
}

TEST_F(VornImageTest, ACutOrDamagedImageIsOneLineAndNoFile) {
  magick("-size 300x200 plasma: -seed 3 good.png");
  magick("good.png -quality 90 good.jpg");
  const Bytes png = read_bytes(dir.path() / "good.png");
  const Bytes jpg = read_bytes(dir.path() / "good.jpg");
  test_support::write_bytes(dir.path() / "cut.png",
                            Bytes(png.begin(), png.begin() + png.size() / 2));
  test_support::write_bytes(dir.path() / "cut.jpg",
                            Bytes(jpg.begin(), jpg.begin() + jpg.size() / 2));
  Bytes damaged = jpg;
  for (std::size_t i = 1000; i + 100 < damaged.size(); i += 40) damaged[i] ^= 0x55;
  test_support::write_bytes(dir.path() / "damaged.jpg", damaged);
  // Cut in its header, libpng says why in the log alone.
  test_support::write_bytes(dir.path() / "header.png", Bytes(png.begin(), png.begin() + 50));
  // libvips reads a cut PBM, and cut netpbm files of the plain kinds, as
  // if the missing pixels were there.
  magick("good.png -colorspace gray good.pbm");
  const Bytes pbm = read_bytes(dir.path() / "good.pbm");
  test_support::write_bytes(dir.path() / "cut.pbm", Bytes(pbm.begin(), pbm.end() - 100));
  test_support::write_text(dir.path() / "cut-plain.pgm", "P2\n3 2\n255\n0 128 255\n0 128");
  test_support::write_text(dir.path() / "cut-plain.pbm", "P1\n3 2\n010\n01");
  test_support::write_text(dir.path() / "no-pixels.ppm", "P3\n3 2\n");
  // A maximum value of 0 or none at all.
  test_support::write_text(dir.path() / "zero.pgm", "P5\n2 2\n0\n" + std::string(4, '\0'));
  test_support::write_text(dir.path() / "no-maxval.ppm", "P3\n1 1\nwhite 255 255 255\n");
  for (const char* name :
       {"cut.png", "cut.jpg", "damaged.jpg", "header.png", "cut.pbm", "cut-plain.pgm",
        "cut-plain.pbm", "no-pixels.ppm", "zero.pgm", "no-maxval.ppm"}) {
    SCOPED_TRACE(name);
    const RunResult run = vorn({"--convert", name, "out.MAC"});
    EXPECT_EQ(run.status, 1);
    const std::string prefix = "vorn: " + dir.file(name) + ": cannot decode the ";
    EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("no reason given"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out.MAC"));
  }
}

// A PNG cut in its last rows fails every time, however many are decoded at
// once: libvips, decoding with several threads, loses the failure now and
// then and hands back an image of what it read.
TEST_F(VornImageTest, APngCutInItsLastRowsAlwaysFails) {
  magick("-size 300x200 plasma: -seed 5 -depth 16 good.png");
  const Bytes png = read_bytes(dir.path() / "good.png");
  ASSERT_GT(png.size(), 2000u);
  const Bytes cut(png.begin(), png.end() - 1000);
  std::vector<std::string> args = {"--convert"};
  constexpr int k_copies = 12;
  for (int i = 0; i < k_copies; ++i) {
    const std::string name = "cut" + std::to_string(i) + ".png";
    test_support::write_bytes(dir.path() / name, cut);
    args.push_back(name);
    args.push_back("out" + std::to_string(i) + ".MAC");
  }
  const RunResult run = vorn(args);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(std::to_string(k_copies) + " failed"), std::string::npos) << run.err;
  for (int i = 0; i < k_copies; ++i) {
    SCOPED_TRACE(i);
    const std::string line =
        "vorn: " + dir.file("cut" + std::to_string(i) + ".png") + ": cannot decode the PNG image (";
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.path() / ("out" + std::to_string(i) + ".MAC")));
  }
}

// An image whose header declares 100,000 x 100,000 pixels (and whose data
// is a few rows) is refused from its header.
TEST_F(VornImageTest, AnImageOfMoreThanAHundredMegapixelsIsRefusedUndecoded) {
  magick("-size 100x100 xc:black small.png");
  const Bytes small = read_bytes(dir.path() / "small.png");
  // The PNG with IHDR's width and height (bytes 16 to 23) changed, and its
  // CRC (29 to 32).
  const auto declaring = [&](uint32_t width, uint32_t height) {
    Bytes png = small;
    const auto put32 = [&](std::size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) png[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    put32(16, width);
    put32(20, height);
    uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 12; i < 29; ++i) {
      crc ^= png[i];
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    put32(29, ~crc);
    return png;
  };
  test_support::write_bytes(dir.path() / "huge.png", declaring(100000, 100000));
  // The same declared by the headers of the other kinds.
  Bytes bmp = {'B', 'M', 0, 0,    0,    0, 0, 0,    0,    0, 54, 0, 0, 0,  40,
               0,   0,   0, 0xA0, 0x86, 1, 0, 0xA0, 0x86, 1, 0,  1, 0, 24, 0};
  bmp.resize(200);
  test_support::write_bytes(dir.path() / "huge.bmp", bmp);
  test_support::write_text(dir.path() / "huge.pam",
                           "P7\nWIDTH 100000\nHEIGHT 100000\nDEPTH 1\nMAXVAL 255\n"
                           "TUPLTYPE GRAYSCALE\nENDHDR\n" +
                               std::string(100, '\0'));
  test_support::write_text(dir.path() / "huge.pgm",
                           "P5\n100000 100000\n255\n" + std::string(100, '\0'));
  // Longer than libpng takes a row, and longer or taller than libvips takes
  // an image (it reads such a PNM as 1 x 1).
  test_support::write_bytes(dir.path() / "tall.png", declaring(1, 200'000'000));
  test_support::write_text(dir.path() / "tall.pgm",
                           "P5\n1 200000000\n255\n" + std::string(100, '\0'));
  // A lossless WebP of 16,384 x 16,384: libvips' loader sets aside the
  // whole image as it reads the header, more than a limit on address space
  // may leave (it then said "out of memory").
  Bytes webp = {'R', 'I', 'F', 'F', 62, 0, 0, 0,    'W',  'E',  'B',  'P', 'V',
                'P', '8', 'L', 50,  0,  0, 0, 0x2F, 0xFF, 0xFF, 0xFF, 0x0F};
  webp.resize(70);
  test_support::write_bytes(dir.path() / "huge.webp", webp);
  test_support::write_text(dir.path() / "wide.pbm", "P4\n200000000 1\n" + std::string(100, '\0'));
  test_support::write_text(dir.path() / "wide.ppm", "P3 100000001 1 255 " + std::string(100, '0'));
  const struct {
    const char* name;
    const char* size;
  } cases[] = {
      {"huge.png", "100000 x 100000"}, {"huge.bmp", "100000 x 100000"},
      {"huge.pam", "100000 x 100000"}, {"huge.pgm", "100000 x 100000"},
      {"huge.webp", "16384 x 16384"},  {"tall.png", "1 x 200000000"},
      {"tall.pgm", "1 x 200000000"},   {"wide.pbm", "200000000 x 1"},
      {"wide.ppm", "100000001 x 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = vorn({"--convert", c.name, "huge.MAC"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vorn: " + dir.file(c.name) + ": the image is " + c.size +
                           " pixels, more than 100 megapixels\n");
    EXPECT_FALSE(fs::exists(dir.path() / "huge.MAC"));
  }
}

TEST_F(VornImageTest, ImageOptionsNeedConvertAndKnownValues) {
  const std::vector<std::vector<std::string>> usage_errors = {
      {"--fit=cover"},
      {"--dither=ordered"},
      {"--invert"},
      {"--convert", "--fit=fill", "a.png", "a.MAC"},
      {"--convert", "--dither=random", "a.png", "a.MAC"},
  };
  for (const auto& args : usage_errors) {
    SCOPED_TRACE(args[0]);
    const RunResult run = run_program(VORN_BINARY, args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

// The .MAC names the input in its header, and reads back the same through
// the viewer's export, netpbm's macptopbm, and the converter's own PBM.
TEST_F(VornImageTest, ThePictureReadsBackInTheViewerAndInNetpbm) {
  magick("-size 640x480 plasma: -seed 9 photo.jpg");
  ASSERT_EQ(vorn({"--convert", "photo.jpg", "photo.MAC", "photo.jpg", "photo.pbm"}).status, 0);
  const Bytes mac = read_bytes(dir.path() / "photo.MAC");
  ASSERT_GT(mac.size(), 640u);
  const std::string name = dir.file("photo.jpg").size() <= 63 ? dir.file("photo.jpg") : "photo.jpg";
  EXPECT_EQ(mac[1], name.size());
  EXPECT_EQ(std::string(mac.begin() + 2, mac.begin() + 2 + name.size()), name);
  EXPECT_EQ(std::string(mac.begin() + 65, mac.begin() + 73), "PNTGPANT");
  EXPECT_EQ(mac[85] * 256 + mac[86], int(mac.size()) - 128);
  const Bytes pbm = read_bytes(dir.path() / "photo.pbm");

  const RunResult viewer =
      run_program(LUXO_BINARY, {"--export=" + dir.file("viewer.pbm"), dir.file("photo.MAC")});
  ASSERT_EQ(viewer.status, 0) << viewer.err;
  EXPECT_EQ(read_bytes(dir.path() / "viewer.pbm"), pbm);

  LUXO_REQUIRE_TOOL(test_support::have_tool("macptopbm"), "netpbm's macptopbm");
  const std::string command = "macptopbm " + shell_quoted(dir.file("photo.MAC")) + " >" +
                              shell_quoted(dir.file("netpbm.pbm")) + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Page ours = read_pbm(dir.path() / "photo.pbm");
  const Page theirs = read_pbm(dir.path() / "netpbm.pbm");
  EXPECT_EQ(ours.white, theirs.white);
}

// A 6000 x 4000 photo is decoded shrunk and streamed: the whole run stays
// well within 200 MB, as a JPEG and as a WebP (which libwebp decodes whole).
// So does a 25,000 x 1,600 panorama stretched to the page (it took 350 MB).
TEST_F(VornImageTest, ALargePhotoStaysWithinItsMemory) {
  magick("-size 6000x4000 gradient:red-blue -quality 90 large.jpg");
  magick("large.jpg -quality 90 large.webp");
  std::string row(25000, '\0');
  for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<char>(x * 255 / row.size());
  std::string pgm = "P5\n25000 1600\n255\n";
  for (int y = 0; y < 1600; ++y) pgm += row;
  test_support::write_text(dir.path() / "panorama.pgm", pgm);
  const struct {
    const char* name;
    const char* fit;
  } cases[] = {{"large.jpg", "--fit=contain"},
               {"large.webp", "--fit=contain"},
               {"panorama.pgm", "--fit=stretch"}};
  for (const auto& [name, fit] : cases) {
    SCOPED_TRACE(name);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::string in = dir.file(name);
      const std::string out = dir.file("large.MAC");
      execl(VORN_BINARY, VORN_BINARY, "--convert", "--force", fit, in.c_str(), out.c_str(),
            nullptr);
      _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // ru_maxrss is in kilobytes.
    EXPECT_LT(usage.ru_maxrss, 200 * 1024);
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "large.MAC"));
  }
}

// Under a limit on address space of 400 MB a 6000 x 4000 photo still
// converts (the threads' malloc arenas had taken the room, and GLib then
// crashed on its own out-of-memory message).
TEST_F(VornImageTest, ALargePhotoConvertsUnderAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer build reserves terabytes of address space";
#endif
  magick("-size 6000x4000 gradient:red-blue large.png");
  magick("large.png -quality 90 large.jpg");
  for (const char* name : {"large.png", "large.jpg"}) {
    SCOPED_TRACE(name);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit limit{400u << 20, 400u << 20};
      setrlimit(RLIMIT_AS, &limit);
      const std::string in = dir.file(name);
      const std::string out = dir.file("large.MAC");
      execl(VORN_BINARY, VORN_BINARY, "--convert", "--force", in.c_str(), out.c_str(), nullptr);
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// Standard input and output, and an output folder.
TEST_F(VornImageTest, StandardStreamsAndAnOutputFolder) {
  magick("-size 300x200 xc:black black.gif");
  magick("-size 300x200 xc:white white.webp");
  const Bytes gif = read_bytes(dir.path() / "black.gif");
  const RunResult piped = test_support::run_program_with_input(VORN_BINARY, {"--convert", "-", "-"},
                                                               std::string(gif.begin(), gif.end()));
  ASSERT_EQ(piped.status, 0) << piped.err;
  ASSERT_GT(piped.out.size(), 640u);
  EXPECT_EQ(piped.out.substr(0, 7), std::string("\0\5STDIN", 7));

  const RunResult folder = vorn({"--convert", "--out-dir=pictures", "black.gif", "white.webp"});
  ASSERT_EQ(folder.status, 0) << folder.err;
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "pictures" / "black.MAC"));
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "pictures" / "white.MAC"));
}

}  // namespace
