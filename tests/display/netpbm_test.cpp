// The unpacker against a third-party writer: pictures packed by netpbm's
// pbmtomacp (shipped fixtures, and fresh ones when the tool is installed)
// must unpack to exactly the PBM they came from.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/export/picture_export.h"
#include "tests/display/engine_rig.h"
#include "tests/support/process.h"
#include "tests/support/tools.h"

namespace engine::test {
namespace {

using test_support::read_bytes;
using test_support::TempDir;
using test_support::write_bytes;

using layout::k_bitmap_bytes;

struct Pbm {
  int width = 0;
  int height = 0;
  Bytes bits;  // rows of (width + 7) / 8 bytes, 1 = black
  bool ink(int x, int y) const { return (bits[y * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1; }
};

// Reads a raw (P4) PBM.
std::optional<Pbm> parse_pbm(const Bytes& file) {
  std::size_t p = 0;
  auto skip_space = [&] {
    while (p < file.size() && (std::isspace(file[p]) || file[p] == '#')) {
      if (file[p] == '#')
        while (p < file.size() && file[p] != '\n') ++p;
      else
        ++p;
    }
  };
  auto number = [&] {
    skip_space();
    int n = 0;
    while (p < file.size() && std::isdigit(file[p])) n = n * 10 + (file[p++] - '0');
    return n;
  };
  if (file.size() < 2 || file[0] != 'P' || file[1] != '4') return std::nullopt;
  p = 2;
  Pbm pbm;
  pbm.width = number();
  pbm.height = number();
  ++p;  // the single whitespace before the bits
  const std::size_t size = static_cast<std::size_t>((pbm.width + 7) / 8) * pbm.height;
  if (p + size > file.size()) return std::nullopt;
  pbm.bits.assign(file.begin() + p, file.begin() + p + size);
  return pbm;
}

Pbm make_pbm(int width, int height, Bytes bits) {
  return Pbm{width, height, std::move(bits)};
}

Bytes pbm_file(const Pbm& pbm) {
  const std::string header =
      "P4\n" + std::to_string(pbm.width) + " " + std::to_string(pbm.height) + "\n";
  Bytes out(header.begin(), header.end());
  out.insert(out.end(), pbm.bits.begin(), pbm.bits.end());
  return out;
}

// The 576 x 720 page in ink (1 = black) with the picture centred on white
// paper, as pbmtomacp places a smaller picture.
Bytes page_of(const Pbm& pbm) {
  Bytes page(k_bitmap_bytes, 0);
  const int left = (576 - pbm.width) / 2;
  const int top = (720 - pbm.height) / 2;
  for (int y = 0; y < pbm.height; ++y)
    for (int x = 0; x < pbm.width; ++x)
      if (pbm.ink(x, y)) page[(top + y) * 72 + (left + x) / 8] |= uint8_t(0x80 >> ((left + x) % 8));
  return page;
}

// What the engine unpacks, in ink.
Bytes unpacked_page(const Bytes& picture_file) {
  return ink_from_lit(picture_export::unpack_picture_file(picture_file));
}

// The same file behind a MacBinary header that gives its data fork length.
Bytes with_macbinary_header(const Bytes& macpaint) {
  Bytes file(128, 0);
  file[1] = 4;
  std::copy_n("PICT", 4, file.begin() + 2);
  std::copy_n("PNTGMPNT", 8, file.begin() + 65);
  file[85] = static_cast<uint8_t>(macpaint.size() >> 8);
  file[86] = static_cast<uint8_t>(macpaint.size());
  file.insert(file.end(), macpaint.begin(), macpaint.end());
  file.resize(128 + (macpaint.size() + 127) / 128 * 128, 0);  // pad the fork to 128 bytes
  return file;
}

TEST(Netpbm, ShippedPicturesUnpackToTheirPbm) {
  for (const char* stem : {"text", "ramp"}) {
    SCOPED_TRACE(stem);
    const std::string dir = std::string(TEST_DATA_DIR) + "/display/";
    const std::optional<Pbm> pbm = parse_pbm(read_bytes(dir + stem + ".pbm"));
    ASSERT_TRUE(pbm);
    const Bytes mac = read_bytes(dir + stem + ".mac");
    ASSERT_GT(mac.size(), 512u);
    EXPECT_EQ(unpacked_page(mac), page_of(*pbm));
    EXPECT_EQ(unpacked_page(with_macbinary_header(mac)), page_of(*pbm));
  }
}

Bytes noise(std::size_t size, uint32_t seed, int density) {
  Bytes bits(size);
  for (uint8_t& b : bits) {
    seed = seed * 1664525u + 1013904223u;
    b = (seed >> 24) % 8 < static_cast<uint32_t>(density) ? static_cast<uint8_t>(seed >> 16) : 0;
  }
  return bits;
}

TEST(Netpbm, FreshPicturesUnpackToTheirPbm) {
  LUXO_REQUIRE_TOOL(test_support::have_tool("pbmtomacp"), "pbmtomacp");
  Bytes stripes(k_bitmap_bytes);
  for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i / 72 / 9) % 2 ? 0xFF : 0x00;
  const struct {
    const char* name;
    Pbm pbm;
    const char* options;
  } cases[] = {
      {"noise", make_pbm(576, 720, noise(k_bitmap_bytes, 1, 8)), ""},
      {"sparse noise", make_pbm(576, 720, noise(k_bitmap_bytes, 2, 2)), ""},
      {"stripes", make_pbm(576, 720, stripes), ""},
      {"halftone and paper", make_pbm(576, 720, sample_ink(9)), ""},
      {"noise without runs", make_pbm(576, 720, noise(k_bitmap_bytes, 3, 5)), "-norle"},
      {"small, odd width", make_pbm(123, 45, noise(16 * 45, 4, 6)), ""},
      {"all black", make_pbm(576, 720, Bytes(k_bitmap_bytes, 0xFF)), ""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pbm pbm = c.pbm;
    if (pbm.width % 8 != 0)  // pbmtomacp ignores the padding bits of a row
      for (int y = 0; y < pbm.height; ++y) pbm.bits[y * 16 + 15] &= 0xE0;
    write_bytes(dir.file("in.pbm"), pbm_file(pbm));
    const std::string command = std::string("pbmtomacp ") + c.options + " " + dir.file("in.pbm") +
                                " > " + dir.file("out.mac") + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes mac = read_bytes(dir.file("out.mac"));
    EXPECT_EQ(unpacked_page(mac), page_of(pbm));
    EXPECT_EQ(unpacked_page(with_macbinary_header(mac)), page_of(pbm));
  }
}

}  // namespace
}  // namespace engine::test
