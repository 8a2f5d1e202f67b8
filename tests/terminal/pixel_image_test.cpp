// The graphics screens as pixel images: what the terminal's answers mean,
// where the image goes, and the Sixel and kitty encodings.
#include "engine/backends/terminal/pixel_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>

#include "engine/format/png_writer.h"
#include "sixel_decode.h"

namespace platform::terminal {
namespace {

TEST(PixelProtocol, TheTerminalsAnswersTellWhichItSpeaks) {
  const struct {
    const char* what;
    std::string answers;
    bool answered;
    PixelProtocol protocol;
  } cases[] = {
      {"VT340: Sixel among the attributes", "\x1b[?63;1;2;4;6;9;15;22c", true,
       PixelProtocol::sixel},
      {"kitty says OK before the attributes", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true,
       PixelProtocol::kitty},
      {"an attribute 42 is not 4", "\x1b[?62;42;22c", true, PixelProtocol::none},
      {"kitty's query refused", "\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?62;4c", true,
       PixelProtocol::sixel},
      {"no answer (yet)", "", false, PixelProtocol::none},
      {"half an answer", "\x1b[?62;4", false, PixelProtocol::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pixel_query_answered(c.answers), c.answered);
    EXPECT_EQ(protocol_from_answers(c.answers), c.protocol);
  }
}

// The answers end with the device attributes' reply: a key typed after it
// is not taken, and pieces give what the whole gives.
TEST(PixelProtocol, TheAnswersEndWithTheDeviceAttributes) {
  const std::string reply = "\x1b[4;400;640t\x1b_Gi=31;OK\x1b\\\x1b[?62;4c";
  const std::string bytes = reply + "q\x1b[A";
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    AnswerReader reader;
    const bool first = reader.feed(std::string_view(bytes).substr(0, cut));
    EXPECT_EQ(first, cut >= reply.size());
    EXPECT_TRUE(reader.feed(std::string_view(bytes).substr(cut)));
    EXPECT_EQ(reader.answers(), reply);
  }
  AnswerReader flood;
  EXPECT_FALSE(flood.feed(std::string(10000, 'x') + "\x1b[?4c"));
  EXPECT_EQ(flood.answers().size(), AnswerReader::k_most_kept);
}

TEST(PixelProtocol, TheTextAreaAnswerGivesThePixelSize) {
  const struct {
    const char* what;
    std::string answers;
    std::optional<PixelSize> size;
  } cases[] = {
      {"height then width", "\x1b[4;441;600t\x1b[?63;4c", PixelSize{600, 441}},
      {"after the kitty answer", "\x1b_Gi=31;OK\x1b\\\x1b[4;20;10t\x1b[?62c", PixelSize{10, 20}},
      {"a terminal that does not know the size says 0", "\x1b[4;0;0t\x1b[?62c", std::nullopt},
      {"no answer: only the attributes", "\x1b[?62;4c", std::nullopt},
      {"cut short", "\x1b[4;441;60", std::nullopt},
      {"a number too long to be a size", "\x1b[4;4410000;600t", std::nullopt},
      {"not numbers", "\x1b[4;a;bt", std::nullopt},
      {"a bad answer, then a good one", "\x1b[4;;t\x1b[4;300;400t", PixelSize{400, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text_area_from_answers(c.answers), c.size);
  }
}

TEST(PixelPlacement, FourToThreeAsLargeAsFitsAtACellBoundary) {
  // 100 x 34 cells of 6 x 13: as tall as the terminal.
  EXPECT_EQ(pixel_placement(100, 34, 6, 13), (PixelPlacement{0, 0, 589, 441}));
  // 200 x 50 cells of 10 x 20: 1000 pixels tall, 1333 wide, centred.
  EXPECT_EQ(pixel_placement(200, 50, 10, 20), (PixelPlacement{0, 33, 1333, 999}));
  // 80 x 60 cells of 8 x 16: as wide as the terminal, centred down.
  EXPECT_EQ(pixel_placement(80, 60, 8, 16), (PixelPlacement{15, 0, 640, 480}));
}

TEST(PixelImage, TheScreenScaledByTheCentreOfEachPixel) {
  Video video;
  video.set_two_colour_mode();
  video.fill_rectangle(320, 0, 639, 99, 1);  // the top right quarter white
  const IndexedImage image = scale_screen(video, 4, 3);
  EXPECT_EQ(image.palette, (std::vector<Rgb>{two_colour_rgb(0), two_colour_rgb(1)}));
  EXPECT_EQ(image.pixels, (std::vector<uint8_t>{0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));

  video.set_four_colour_mode();
  video.set_background_and_palette(1, 0);
  const IndexedImage four = scale_screen(video, 2, 2);
  ASSERT_EQ(four.palette.size(), 4u);
  EXPECT_EQ(four.palette[0], cga_rgb(1));
  EXPECT_EQ(four.palette[3], cga_rgb(14));
}

TEST(Sixel, ColoursInRegistersBandsOfSixAndRunsRepeated) {
  IndexedImage image{8, 7, {{0, 0, 0}, {255, 255, 255}}, std::vector<uint8_t>(56, 0)};
  for (int x = 0; x < 8; ++x) image.pixels[x] = 1;  // the top row white
  image.pixels[6 * 8 + 1] = 1;                      // one pixel of the second band
  EXPECT_EQ(encode_sixel(image),
            "\x1bP0;1;0q\"1;1;8;7#0;2;0;0;0#1;2;100;100;100"
            "#0!8}$#1!8@-"  // band 1: rows 1 to 5 black, row 0 white
            "#0@?!6@$#1?@"  // band 2, one row: white only at x 1, nothing after it
            "\x1b\\");
}

// A changed frame as the bands that changed: painted over the frame
// before it, the changes give the new frame, and they paint nothing outside
// the bands that changed.
TEST(Sixel, AChangedFrameSendsOnlyThePixelsThatChanged) {
  const std::vector<Rgb> palette{{0, 0, 0}, {255, 255, 255}, {255, 0, 0}};
  IndexedImage before{40, 31, palette, std::vector<uint8_t>(40 * 31)};
  for (std::size_t i = 0; i < before.pixels.size(); ++i)
    before.pixels[i] = static_cast<uint8_t>(i * 7 / 5 % 3);
  const auto changed = [&](std::vector<std::pair<int, int>> pixels) {
    IndexedImage image = before;
    for (const auto& [x, y] : pixels) image.pixels[y * 40 + x] = (image.pixels[y * 40 + x] + 1) % 3;
    return image;
  };
  const struct {
    const char* what;
    IndexedImage image;
    int top;     // where the changes are placed
    bool whole;  // the whole image is sent
  } cases[] = {
      {"one pixel, in the band below a cell boundary", changed({{5, 14}}), 12, false},
      {"two bands far apart: the ones between kept", changed({{0, 1}, {39, 25}, {38, 25}}), 0,
       false},
      {"the last band, one row high", changed({{3, 30}}), 30, false},
      {"a new palette: the whole image",
       IndexedImage{40, 31, {{0, 0, 0}, {255, 255, 255}, {0, 0, 255}}, before.pixels}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string changes = encode_sixel_changes(c.image, before, c.top);
    if (c.whole) {
      EXPECT_EQ(changes, encode_sixel(c.image));
    } else {
      EXPECT_LT(changes.size(), 200u) << changes;
    }
    // Over the frame before: the new frame.
    terminal_test::SixelCanvas canvas = terminal_test::blank_canvas(40, 31);
    ASSERT_TRUE(terminal_test::paint_sixel(canvas, encode_sixel(before)));
    ASSERT_TRUE(terminal_test::paint_sixel(canvas, changes, c.top));
    // Alone: only what changed.
    terminal_test::SixelCanvas alone = terminal_test::blank_canvas(40, 31);
    ASSERT_TRUE(terminal_test::paint_sixel(alone, changes, c.top));
    const auto changed_band = [&](int y) {
      if (y < c.top) return false;
      const int band = y - (y - c.top) % 6;
      for (int row = band; row < std::min(band + 6, 31); ++row) {
        for (int x = 0; x < 40; ++x) {
          if (c.image.pixels[row * 40 + x] != before.pixels[row * 40 + x]) return true;
        }
      }
      return false;
    };
    for (int y = 0; y < 31; ++y) {
      for (int x = 0; x < 40; ++x) {
        const int want = c.image.pixels[y * 40 + x];
        ASSERT_EQ(canvas.at(x, y), want) << x << "," << y;
        // What changed is drawn; what did not may be drawn again, in its
        // own colour, but only in a band that changed.
        const bool differs = c.whole || want != before.pixels[y * 40 + x];
        if (differs || !changed_band(y)) {
          ASSERT_EQ(alone.at(x, y), differs ? want : -1) << x << "," << y;
        } else {
          ASSERT_TRUE(alone.at(x, y) == -1 || alone.at(x, y) == want) << x << "," << y;
        }
      }
    }
  }
  EXPECT_EQ(encode_sixel_changes(before, before, 0), "");
  EXPECT_EQ(first_changed_row(before, before), 31);
  EXPECT_EQ(first_changed_row(changed({{5, 14}}), before), 14);
}

TEST(Kitty, APngInChunksThatDecodesToTheImage) {
  IndexedImage image{300, 200, {{0, 0, 0}, {255, 255, 255}}, std::vector<uint8_t>(60000, 0)};
  for (std::size_t i = 0; i < image.pixels.size(); i += 7) image.pixels[i] = 1;
  const std::string commands = encode_kitty(image, 1);
  ASSERT_EQ(commands.rfind("\x1b_Ga=T,f=100,q=2,C=1,i=1,m=", 0), 0u);
  // Decode the chunks back.
  std::string data;
  for (std::size_t at = 0; (at = commands.find("\x1b_G", at)) != std::string::npos;) {
    const std::size_t semicolon = commands.find(';', at);
    const std::size_t end = commands.find("\x1b\\", semicolon);
    ASSERT_LE(end - semicolon - 1, 4096u);
    data += commands.substr(semicolon + 1, end - semicolon - 1);
    at = end;
  }
  EXPECT_NE(commands.find("m=0;"), std::string::npos);
  std::vector<uint8_t> png;
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  unsigned bits = 0;
  int count = 0;
  for (char ch : data) {
    if (ch == '=') break;
    bits = bits << 6 | static_cast<unsigned>(alphabet.find(ch));
    if ((count += 6) >= 8) png.push_back(static_cast<uint8_t>(bits >> (count -= 8)));
  }
  auto decoded = format::decode_png_rgb(std::span<const uint8_t>(png.data(), png.size()));
  ASSERT_TRUE(decoded) << decoded.error();
  ASSERT_EQ(decoded->width, 300);
  ASSERT_EQ(decoded->height, 200);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    ASSERT_EQ(decoded->samples[3 * i], image.pixels[i] ? 255 : 0) << i;
}

}  // namespace
}  // namespace platform::terminal
