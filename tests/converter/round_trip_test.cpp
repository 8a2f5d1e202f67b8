// The converter's pictures read back by the display engine and by two
// third-party readers (netpbm's macptopbm and ImageMagick) give the same
// 576 x 720 picture as the packed rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "converter/conversion.h"
#include "converter/picture_writer.h"
#include "engine/display/engine.h"
#include "engine/display/layout.h"
#include "tests/converter/converter_rig.h"
#include "tests/support/tools.h"

namespace converter {
namespace {

namespace fs = std::filesystem;
namespace layout = engine::layout;
using Bytes = std::vector<uint8_t>;

// Turns a text fixture into a picture in memory, unpacks it with the test rig's decoder and takes
// those 720 rows of 72 bytes as the reference for the other readers. The engine gets the picture
// in a memory buffer, while the command-line tools get it through a file and answer with a PBM
// that is parsed back into rows. One conversion state serves the conversions of a test in turn, so
// results are copied out before the next one. A second test compares the pictures of two fixtures
// directly.
constexpr std::size_t k_picture_bytes = 720 * 72;
constexpr std::size_t k_portrait_offset = layout::k_bitmap;

bool have_tool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The rows of a binary PBM of 576 x 720 (a set bit black), or nothing.
std::optional<Bytes> read_pbm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0;
  in >> magic >> width >> height;
  // A failed extraction, such as a header with a # comment or a missing file, also ends here,
  // since the sizes cannot both match. The caller compares the optional with the rows, and an
  // empty one never equals them.
  if (magic != "P4" || width != 576 || height != 720) return std::nullopt;
  in.get();  // the one white-space character before the data
  Bytes data(k_picture_bytes);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (static_cast<std::size_t>(in.gcount()) != data.size()) return std::nullopt;
  return data;
}

// The picture as the engine unpacks it into its portrait bitmap (a set bit
// lit there, so complemented here).
Bytes engine_picture(platform::Video& video, const Bytes& file, bool first_load) {
  auto file_buffer = std::make_unique<engine::Buffer>();
  auto bitmap_buffer = std::make_unique<engine::Buffer>();
  std::copy(file.begin(), file.end(), file_buffer->bytes.begin());
  engine::Buffer& bb = *bitmap_buffer;
  bb[layout::k_request] = first_load ? layout::k_request_first_load : layout::k_request_load;
  bb[layout::k_status] = 0;
  // The length is passed in 16 bits, so a file must stay below 65536 bytes.
  layout::write_u16(bb, layout::k_file_length, static_cast<uint16_t>(file.size()));
  bb[layout::k_screen_kind] = layout::k_screen_two_colour;
  video.set_two_colour_mode();
  engine::engine_call(*file_buffer, bb, video.memory());
  Bytes picture(bb.data() + k_portrait_offset, bb.data() + k_portrait_offset + k_picture_bytes);
  for (uint8_t& b : picture) b ^= 0xFF;
  return picture;
}

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/converter/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class RoundTripTest : public ::testing::Test {
 protected:
  Bytes convert(const std::string& text, Sizing sizing, int contrast) {
    st.sizing = sizing;
    st.contrast = contrast;
    auto bytes = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
    EXPECT_TRUE(convert_bytes(st, bytes, "HOUSE.TXT").ok());
    return Bytes(picture_bytes(st).begin(), picture_bytes(st).end());
  }
  testing::Rig rig;
  // Bound to the rig's state, so rig must be declared first: members are initialized in
  // declaration order.
  ConversionState& st = *rig.st;
};

TEST_F(RoundTripTest, EngineNetpbmAndImageMagickReadTheSamePicture) {
  const std::string art = fixture("house.txt");
  ASSERT_FALSE(art.empty());
  const bool netpbm = have_tool("macptopbm");
  const bool imagemagick = have_tool("convert");
  struct Case {
    Sizing sizing;
    int contrast;
  };
  bool first_load = true;
  for (const Case c :
       {Case{Sizing::normal, 1}, Case{Sizing::squeezed, 4}, Case{Sizing::normal, 0}}) {
    SCOPED_TRACE(std::string(to_string(c.sizing)) + " contrast " + std::to_string(c.contrast));
    const Bytes file = convert(art, c.sizing, c.contrast);
    // The header takes 128 bytes and gives the length of the data in bytes 85 and 86, high byte
    // first: 0x4E and 0x20 would mean 20000, a file of 20128 bytes with no padding.
    EXPECT_EQ(file.size(), 128u + (file[85] * 256u + file[86]));
    const Bytes rows = testing::decode_rows(file);
    ASSERT_EQ(rows.size(), k_picture_bytes);
    // Keeps blank pictures from passing by agreeing with one another.
    EXPECT_GT(std::count_if(rows.begin(), rows.end(), [](uint8_t b) { return b != 0; }), 1000);

    EXPECT_EQ(engine_picture(rig.pf->video(), file, first_load), rows) << "display engine";
    first_load = false;

    const fs::path mac = rig.dir.path() / "house.mac";
    // The temporary stream is closed at the end of this statement, so the tools read a complete
    // file.
    std::ofstream(mac, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    if (netpbm) {
      const fs::path pbm = rig.dir.path() / "netpbm.pbm";
      ASSERT_EQ(
          std::system(
              ("macptopbm '" + mac.string() + "' >'" + pbm.string() + "' 2>/dev/null").c_str()),
          0);
      EXPECT_EQ(read_pbm(pbm), rows) << "macptopbm";
    }
    if (imagemagick) {
      // The MAC: prefix below names the input format outright instead of leaving it to detection.
      const fs::path pbm = rig.dir.path() / "magick.pbm";
      ASSERT_EQ(
          std::system(
              ("convert 'MAC:" + mac.string() + "' '" + pbm.string() + "' 2>/dev/null").c_str()),
          0);
      EXPECT_EQ(read_pbm(pbm), rows) << "ImageMagick";
    }
  }
  // Comes last so that the engine comparison and any tool that is present have run by then.
  LUXO_REQUIRE_TOOL(netpbm && imagemagick, "macptopbm or ImageMagick's convert");
}

TEST_F(RoundTripTest, LineFeedOnlyFileGivesTheSamePictureAsCarriageReturns) {
  const std::string crlf = fixture("house.txt");
  const std::string lf = fixture("house_lf.txt");
  // With a carriage return in it the fixture would no longer test bare line feeds.
  ASSERT_EQ(lf.find('\r'), std::string::npos);
  for (Sizing sizing : {Sizing::normal, Sizing::squeezed}) {
    SCOPED_TRACE(to_string(sizing));
    EXPECT_EQ(convert(lf, sizing, 2), convert(crlf, sizing, 2));
  }
}

}  // namespace
}  // namespace converter
