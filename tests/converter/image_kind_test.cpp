// Telling an image's kind from its first bytes, and what a BMP or PAM header
// declares.
#include "converter/image/image_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace image {
namespace {

// The span only points into the string. A temporary passed here lives to the end of the full
// expression, so the result must not be kept longer.
std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The look-alikes share their first letters with a real format but fail further on: a RIFF file
// that holds WAVE, a P5 with words in place of numbers or with no height, a P3 of zero width, a P7
// whose keyword is in lower case.
TEST(ImageKind, SignaturesAndLookAlikes) {
  // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
  const std::string bmp_header = std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18);
  const struct {
    std::string head;
    ImageKind kind;
  } cases[] = {
      {"\x89PNG\r\n\x1a\n....", ImageKind::png},
      {"\xff\xd8\xff\xe0", ImageKind::jpeg},
      {"GIF89a", ImageKind::gif},
      {"GIF87a", ImageKind::gif},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), ImageKind::webp},
      {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), ImageKind::none},
      {std::string("II*\0", 4), ImageKind::tiff},
      {std::string("MM\0*", 4), ImageKind::tiff},
      {bmp_header, ImageKind::bmp},
      {"BM is not a bitmap header", ImageKind::none},
      {"P5\n640 480\n255\n", ImageKind::pnm},
      {"P1 # a comment\n3 2\n", ImageKind::pnm},
      {"P6 12 9", ImageKind::pnm},
      {"P5 runs 6 laps", ImageKind::none},
      {"P5\n640\n", ImageKind::none},
      {"P3 0 4 255", ImageKind::none},
      {"P7\nWIDTH 4\nHEIGHT 2\n", ImageKind::pam},
      {"P7\nwidth 4\n", ImageKind::none},
      {"P8\n1 1\n", ImageKind::none},
      {"", ImageKind::none},
      {"  /\\_/\\\r\n", ImageKind::none},
  };
  for (const auto& c : cases) EXPECT_EQ(image_kind_of(bytes_of(c.head)), c.kind) << c.head;
}

TEST(ImageKind, DeclaredSizes) {
  // A bottom-up BMP of 640 x 480 and a top-down one of 3 x 2.
  std::string bmp(26, '\0');
  bmp.replace(0, 2, "BM");
  bmp[14] = 40;
  // Sizes are little-endian: 0x80 + 2 * 256 = 640 and 0xE0 + 1 * 256 = 480.
  bmp[18] = char(0x80), bmp[19] = 2, bmp[22] = char(0xE0), bmp[23] = 1;
  auto size = declared_size(bytes_of(bmp), ImageKind::bmp);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 640u);
  EXPECT_EQ(size->height, 480u);
  // The height bytes FE FF FF FF are -2 as a signed number; the sign marks a top-down image, and
  // the declared height is 2.
  bmp[18] = 3, bmp[19] = 0, bmp[22] = char(0xFE), bmp[23] = bmp[24] = bmp[25] = char(0xFF);
  size = declared_size(bytes_of(bmp), ImageKind::bmp);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 3u);
  EXPECT_EQ(size->height, 2u);

  size = declared_size(bytes_of("P7\nDEPTH 1\nHEIGHT 20\nWIDTH 300000\nENDHDR\n"), ImageKind::pam);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 300000u);
  EXPECT_EQ(size->height, 20u);
  // HEIGHT comes after ENDHDR here, so it is not part of the header and the size stays incomplete.
  EXPECT_FALSE(declared_size(bytes_of("P7\nWIDTH 3\nENDHDR\nHEIGHT 4\n"), ImageKind::pam));
  EXPECT_FALSE(declared_size(bytes_of("\x89PNG"), ImageKind::png));

  // A WebP's first chunk: a lossy image, a lossless one, or the canvas of
  // the extended format.
  const struct {
    // Starts with the chunk's name and length. The lossy form stores the sizes as they are, 0x2C +
    // 1 * 256 = 300. The other two store one less: the lossless one packs 299 and 199 into 14 bits
    // each, the extended one holds 10999 and 9999 in three bytes each.
    std::string chunk;
    uint64_t width;
    uint64_t height;
  } webps[] = {
      {std::string("VP8 \0\0\0\0\x10\x81\0\x9d\x01\x2a\x2c\x01\xc8\x00", 18), 300, 200},
      {std::string("VP8L\0\0\0\0\x2f\x2b\xc1\x31\0\0\0\0\0\0", 18), 300, 200},
      {std::string("VP8X\0\0\0\0\0\0\0\0\xf7\x2a\0\x0f\x27\0", 18), 11000, 10000},
  };
  for (const auto& w : webps) {
    // The RIFF prefix is 12 bytes long, so the chunk starts at offset 12 of the file.
    size = declared_size(bytes_of(std::string("RIFF\0\0\0\0WEBP", 12) + w.chunk), ImageKind::webp);
    ASSERT_TRUE(size) << w.chunk;
    EXPECT_EQ(size->width, w.width);
    EXPECT_EQ(size->height, w.height);
  }
}

}  // namespace
}  // namespace image
