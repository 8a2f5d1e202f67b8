// The printer-art text against a byte-by-byte reference of it, on random
// files held in memory or read through sources that hand out random short
// pieces, and read out or taken in random amounts: the bulk copies, the
// bytes handed out in place and the line-feed search must give exactly the
// bytes one byte at a time gives.
#include "converter/art_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace converter {
namespace {

using Bytes = std::vector<uint8_t>;

// The text one byte at a time: a file with no carriage return at all (plain
// or with the high bit set) gets one before each line feed.
Bytes reference_text(const Bytes& file) {
  const bool has_cr =
      std::any_of(file.begin(), file.end(), [](uint8_t b) { return b == k_cr || b == k_high_cr; });
  Bytes text;
  for (const uint8_t b : file) {
    if (!has_cr && b == k_lf) text.push_back(k_cr);
    text.push_back(b);
  }
  return text;
}

// Hands out at most `most` bytes a read, a random number of them.
class PieceSource final : public ByteSource {
 public:
  PieceSource(const Bytes& bytes, std::size_t most, unsigned seed)
      : bytes_(bytes), most_(most), random_(seed) {}
  uint32_t length() const override { return static_cast<uint32_t>(bytes_.size()); }
  std::optional<std::size_t> read(std::span<uint8_t> out) override {
    const std::size_t limit = std::min({out.size(), bytes_.size() - pos_, most_});
    const std::size_t n = limit == 0 ? 0 : 1 + random_() % limit;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), n, out.begin());
    pos_ += n;
    return n;
  }

 private:
  const Bytes& bytes_;
  std::size_t most_;
  std::mt19937 random_;
  std::size_t pos_ = 0;
};

// Random files of the bytes that matter to the reader, mostly text.
Bytes random_file(std::mt19937& random, bool allow_cr) {
  static const uint8_t k_special[] = {k_lf, k_lf, k_cr, k_high_cr, 26, 138, 9, 0, 255};
  Bytes file(random() % 3000);
  for (uint8_t& b : file) {
    b = static_cast<uint8_t>(random() % 4 == 0 ? k_special[random() % std::size(k_special)]
                                               : 'A' + random() % 26);
    if (!allow_cr && (b == k_cr || b == k_high_cr)) b = k_lf;
  }
  return file;
}

TEST(ArtStream, RandomFilesReadAsTheByteByByteText) {
  std::mt19937 random(20261224);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    const Bytes file = random_file(random, round % 2 == 0);
    const std::size_t most = round % 3 == 0 ? 1 : 1 + random() % 200;
    const unsigned seed = static_cast<unsigned>(random());
    // Every third file is read from memory, where the stream looks at the
    // bytes in place.
    const auto held = std::make_shared<const Bytes>(file);
    auto stream = ArtStream::open([&]() -> SourceResult {
      if (round % 3 == 1) return make_memory_source(held);
      return std::unique_ptr<ByteSource>(std::make_unique<PieceSource>(file, most, seed));
    });
    ASSERT_TRUE(stream);
    const Bytes expected = reference_text(file);
    EXPECT_EQ((*stream)->length(), expected.size());
    Bytes text;
    while (true) {
      Bytes piece(1 + random() % 300);
      const int way = static_cast<int>(random() % 3);
      if (way == 0) {
        const auto got = (*stream)->read(piece);
        ASSERT_TRUE(got);
        text.insert(text.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(*got));
        if (*got < piece.size()) break;
      } else if (way == 1) {
        // Taken bytes are the caller's to change: that must not reach the
        // bytes after them.
        const auto got = (*stream)->take(piece.size(), piece);
        ASSERT_TRUE(got);
        text.insert(text.end(), got->begin(), got->end());
        std::fill(got->begin(), got->end(), uint8_t{0xEE});
        if (got->size() < piece.size()) break;
      } else {
        // Whole units, one or more, up to the most asked for; fewer bytes
        // than a unit only at the end.
        const std::size_t unit = std::min<std::size_t>(piece.size(), 1 + random() % 40);
        const std::size_t most = unit * (1 + random() % 8);
        const auto got = (*stream)->take_units(most, unit, piece);
        ASSERT_TRUE(got);
        text.insert(text.end(), got->begin(), got->end());
        std::fill(got->begin(), got->end(), uint8_t{0xEE});
        if (got->size() < unit) break;
        EXPECT_LE(got->size(), most);
        EXPECT_EQ(got->size() % unit, 0u);
      }
    }
    ASSERT_EQ(text, expected);
  }
}

}  // namespace
}  // namespace converter
