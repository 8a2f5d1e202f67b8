// Thumbnails by area averaging.
#include "engine/export/thumbnail.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/export/picture_export.h"
#include "engine/format/png_writer.h"
#include "tests/display/engine_rig.h"

namespace engine::test {
namespace {

using picture_export::area_average;

// A picture is 720 rows of 72 bytes, one bit per pixel, so 576 by 720; one repeated byte gives
// every row the same columns.
Bytes bitmap_of(uint8_t byte) {
  return Bytes(72 * 720, byte);
}

TEST(Thumbnail, GreysAreTheShareOfLitPixels) {
  struct Case {
    const char* name;
    Bytes bitmap;
    int width, height;
    int grey;  // every pixel
  };
  // Grey is 255 times the lit share: 0xAA lights half, 127.5, and 0x88 a quarter, 63.75. Seven
  // output rows split 720 unevenly, which must not matter as all rows are alike.
  const Case cases[] = {
      {"all lit", bitmap_of(0xFF), 102, 128, 255},
      {"all dark", bitmap_of(0x00), 102, 128, 0},
      {"every other column, halved", bitmap_of(0xAA), 288, 360, 128},
      {"every other column, to one pixel", bitmap_of(0xAA), 1, 1, 128},
      {"one column in four, uneven rows", bitmap_of(0x88), 144, 7, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = area_average(c.bitmap, c.width, c.height);
    ASSERT_EQ(image.samples.size(), static_cast<std::size_t>(c.width) * c.height);
    // The tolerance of 1 accepts 127.5 rounded either way.
    for (uint8_t g : image.samples) ASSERT_NEAR(g, c.grey, 1);
  }
}

TEST(Thumbnail, FullSizeIsThePictureAndTheShapeIsKept) {
  const Bytes ink = sample_ink(5);
  const Bytes file = macbinary_file(pack_rows(ink));
  const auto bitmap = picture_export::unpack_picture_file(file);
  const auto full = area_average(bitmap, 576, 720);
  // 37 shares no factor with 576, so the samples reach every column and bit position.
  for (int i = 0; i < 576 * 720; i += 37) {
    // The leftmost pixel is the high bit: pixel 37 is bit 2 of byte 4.
    const bool lit = (bitmap[i / 8] >> (7 - i % 8)) & 1;
    ASSERT_EQ(full.samples[i], lit ? 255 : 0) << i;
  }
  struct Case {
    // size is the height; the width is 0.8 of it, rounded to nearest: 128 gives 102.4, so 102, and
    // 1 gives 1.
    int size, width;
  } const sizes[] = {{128, 102}, {1, 1}, {720, 576}, {5, 4}};
  for (const Case& c : sizes) {
    SCOPED_TRACE(c.size);
    const auto png = picture_export::thumbnail_png(file, c.size);
    ASSERT_TRUE(png.ok()) << png.error();
    const auto decoded = format::decode_png_rgb(*png);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->width, c.width);
    EXPECT_EQ(decoded->height, c.size);
  }
  EXPECT_FALSE(picture_export::thumbnail_png(file, 0).ok());
  EXPECT_FALSE(picture_export::thumbnail_png(file, 721).ok());
}

}  // namespace
}  // namespace engine::test
