// The grey PNG writer: libpng reads back every pixel, at widths that fill
// the last byte of a row and widths that leave it part empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/format/png_writer.h"

namespace {

// A reproducible mix of flat runs and noise, or (plain) only runs, which a
// 1-bit picture deflates a second time.
std::vector<uint8_t> pattern(std::size_t size, uint32_t seed, bool plain) {
  // The seed and index fix each byte, so a failing size fails the same way on every run.
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Noise fills the first 97 bytes of each 291, and flat runs fill the rest, switching between
    // 0x0F and 0xF0 every 500 bytes. Noise takes the seed's top byte because the low bits of such
    // a generator repeat quickly.
    bytes[i] = !plain && (i / 97) % 3 == 0 ? static_cast<uint8_t>(seed >> 24)
                                           : static_cast<uint8_t>(i / 500 % 2 ? 0xF0 : 0x0F);
  }
  return bytes;
}

TEST(GreyPng, ReadsBackAtEveryRowWidth) {
  for (const bool plain : {false, true})
    for (const int width : {1, 7, 8, 9, 205, 576}) {
      for (const int height : {1, 3, 720}) {
        SCOPED_TRACE(std::string(plain ? "plain " : "") + std::to_string(width) + " x " +
                     std::to_string(height));
        // Bytes in a packed row, rounded up: width 205 takes 26 bytes and leaves 3 bits unused.
        // Those bits hold pattern data too, but the loops below stop at the width and never
        // compare them.
        const std::size_t row_bits = (static_cast<std::size_t>(width) + 7) / 8;
        const auto bits = pattern(row_bits * height, width * 7 + height, plain);
        const auto grey =
            pattern(static_cast<std::size_t>(width) * height, width + height * 3, plain);
        const auto png1 = format::encode_png_gray1(width, height, bits);
        const auto png8 = format::encode_png_gray8(width, height, grey);
        ASSERT_TRUE(png1) << png1.error();
        ASSERT_TRUE(png8) << png8.error();
        const auto image1 = format::decode_png_rgb(*png1);
        const auto image8 = format::decode_png_rgb(*png8);
        ASSERT_TRUE(image1) << image1.error();
        ASSERT_TRUE(image8) << image8.error();
        ASSERT_EQ(image1->width, width);
        ASSERT_EQ(image1->height, height);
        ASSERT_EQ(image8->width, width);
        ASSERT_EQ(image8->height, height);
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            // The decoder gives three samples a pixel, and only the first is compared.
            const std::size_t at = 3 * (static_cast<std::size_t>(y) * width + x);
            // The leftmost pixel is the highest bit: x = 9 reads byte 1, shifted by 6. A set bit
            // must come back white.
            const bool lit = (bits[y * row_bits + x / 8] >> (7 - x % 8)) & 1;
            ASSERT_EQ(image1->samples[at], lit ? 255 : 0) << x << "," << y;
            ASSERT_EQ(image8->samples[at], grey[static_cast<std::size_t>(y) * width + x])
                << x << "," << y;
          }
        }
      }
    }
}

TEST(GreyPng, RefusesPixelsThatDoNotFillThePicture) {
  // Exactly enough for 80 x 10 packed or 10 x 10 grey. One more row needs 110 bytes and must be
  // refused.
  const std::vector<uint8_t> pixels(100);
  EXPECT_FALSE(format::encode_png_gray1(0, 10, pixels));
  EXPECT_FALSE(format::encode_png_gray1(10, -1, pixels));
  EXPECT_FALSE(format::encode_png_gray1(80, 11, pixels));  // 10 bytes a row
  EXPECT_TRUE(format::encode_png_gray1(80, 10, pixels));
  EXPECT_FALSE(format::encode_png_gray8(10, 11, pixels));
  EXPECT_TRUE(format::encode_png_gray8(10, 10, pixels));
}

}  // namespace
