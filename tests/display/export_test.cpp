// Picture export: the formats, a picture worked out by hand, both encodings
// against netpbm's own readers, and the refusals of luxo --export.
#include "viewer/export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/export/picture_export.h"
#include "engine/format/png_writer.h"
#include "tests/display/engine_rig.h"
#include "tests/support/process.h"
#include "tests/support/tools.h"

namespace engine::test {
namespace {

using test_support::read_bytes;
using test_support::TempDir;
using test_support::write_bytes;

using picture_export::PictureFormat;

bool have_netpbm() {
  return std::system(
             "command -v macptopbm >/dev/null 2>&1 && "
             "command -v pngtopnm >/dev/null 2>&1") == 0;
}

// What a netpbm command ("pngtopnm", "macptopbm -extraskip 128") writes for
// the input bytes; empty when it fails.
Bytes netpbm(const TempDir& dir, const std::string& command, const Bytes& input) {
  write_bytes(dir.file("netpbm-in"), input);
  const std::string line =
      command + " " + dir.file("netpbm-in") + " > " + dir.file("netpbm-out") + " 2>/dev/null";
  if (std::system(line.c_str()) != 0) return {};
  return read_bytes(dir.file("netpbm-out"));
}

TEST(PictureExport, FormatComesFromTheNamesEnd) {
  const struct {
    const char* name;
    std::optional<PictureFormat> format;
  } cases[] = {
      {"out.pbm", PictureFormat::pbm}, {"OUT.PBM", PictureFormat::pbm},
      {"a/b.Png", PictureFormat::png}, {".png", PictureFormat::png},
      {"out.pbm.txt", std::nullopt},   {"out.gif", std::nullopt},
      {"outpbm", std::nullopt},        {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(picture_export::picture_format_for(c.name), c.format);
  }
}

// Five packed rows whose picture is worked out here by hand; then the data
// ends, so rows 6 to 720 are dark on the screen: black ink in the export.
TEST(PictureExport, HandWorkedRowsThenTheDarkRest) {
  const Bytes data = {
      0xB9, 0x00,                          // row 1: 257 - 0xB9 = 72 copies of 00
      0x00, 0x81, 0xBA, 0x00,              // row 2: 81, then 71 copies of 00
      0x02, 0xF0, 0x0F, 0x3C, 0xBC, 0x00,  // row 3: F0 0F 3C, then 69 copies of 00
      0x80, 0x00,                          // 129 copies of 00: all of row 4 and 57 bytes of row 5
      0x0E, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
      0x0F,  // row 5 ends in the 15 bytes 01 to 0F
  };
  const std::string header = "P4\n576 720\n";
  Bytes expected(header.begin(), header.end());
  const auto row = [&](std::initializer_list<uint8_t> start, std::size_t white_bytes,
                       std::initializer_list<uint8_t> end) {
    expected.insert(expected.end(), start);
    expected.insert(expected.end(), white_bytes, 0x00);
    expected.insert(expected.end(), end);
  };
  row({}, 72, {});
  row({0x81}, 71, {});
  row({0xF0, 0x0F, 0x3C}, 69, {});
  row({}, 72, {});
  row({}, 57,
      {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F});
  expected.insert(expected.end(), 715 * 72, 0xFF);

  const Bytes file = plain_file(data);
  const auto pbm = picture_export::export_picture(file, PictureFormat::pbm);
  ASSERT_TRUE(pbm);
  EXPECT_EQ(*pbm, expected);
  // The same picture as a PNG, read back by netpbm.
  const auto png = picture_export::export_picture(file, PictureFormat::png);
  ASSERT_TRUE(png);
  LUXO_REQUIRE_TOOL(have_netpbm(), "netpbm (macptopbm, pngtopnm)");
  TempDir dir;
  EXPECT_EQ(netpbm(dir, "pngtopnm", *png), expected);
}

TEST(PictureExport, PbmHoldsThePictureInInk) {
  const Bytes ink = sample_ink(41);
  const auto pbm =
      picture_export::export_picture(macbinary_file(pack_rows(ink)), PictureFormat::pbm);
  ASSERT_TRUE(pbm);
  const std::string header = "P4\n576 720\n";
  ASSERT_EQ(pbm->size(), header.size() + ink.size());
  EXPECT_EQ(std::string(pbm->begin(), pbm->begin() + header.size()), header);
  EXPECT_TRUE(std::equal(ink.begin(), ink.end(), pbm->begin() + header.size()));
}

TEST(PictureExport, PngIsOneBitGreyWithLitPixelsWhite) {
  const Bytes ink = sample_ink(42);
  const auto png =
      picture_export::export_picture(macbinary_file(pack_rows(ink)), PictureFormat::png);
  ASSERT_TRUE(png);
  ASSERT_GT(png->size(), 26u);
  EXPECT_EQ((*png)[24], 1);  // bit depth
  EXPECT_EQ((*png)[25], 0);  // colour type: grey
  const auto image = format::decode_png_rgb(*png);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 576);
  ASSERT_EQ(image->height, 720);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 576; ++x) {
      const bool black = (ink[y * 72 + x / 8] >> (7 - x % 8)) & 1;
      ASSERT_EQ(image->samples[3 * (y * 576 + x)], black ? 0 : 255) << x << "," << y;
    }
}

// netpbm reads the picture file and the PNG by itself: both must give the
// PBM of the export.
TEST(PictureExport, AgreesWithNetpbmsReaders) {
  LUXO_REQUIRE_TOOL(have_netpbm(), "netpbm (macptopbm, pngtopnm)");
  const std::string fixtures = std::string(TEST_DATA_DIR) + "/display/";
  const struct {
    const char* name;
    Bytes file;
    const char* reader;
  } cases[] = {
      {"text packed by pbmtomacp", read_bytes(fixtures + "text.mac"), "macptopbm"},
      {"ramp packed by pbmtomacp", read_bytes(fixtures + "ramp.mac"), "macptopbm"},
      {"noise and halftone behind a MacBinary header", macbinary_file(pack_rows(sample_ink(45))),
       "macptopbm -extraskip 128"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.file.size(), 512u);
    const auto pbm = picture_export::export_picture(c.file, PictureFormat::pbm);
    const auto png = picture_export::export_picture(c.file, PictureFormat::png);
    ASSERT_TRUE(pbm);
    ASSERT_TRUE(png);
    const Bytes by_netpbm = netpbm(dir, c.reader, c.file);
    ASSERT_FALSE(by_netpbm.empty());
    EXPECT_EQ(*pbm, by_netpbm);
    EXPECT_EQ(netpbm(dir, "pngtopnm", *png), by_netpbm);
  }
}

TEST(PictureExport, CountsAtMost65534BytesOfTheFile) {
  // A file without header whose picture data is one long run of literal
  // bytes of one: bytes 65,534 and 65,535 are read into the buffer but not
  // counted, so the header byte at 65,534 is never reached.
  Bytes file(70000, 0);
  for (std::size_t p = 512; p + 1 < file.size(); p += 2) file[p + 1] = 0x0F;  // header 0, then 0x0F
  file[65534] = 0x80;  // would be a run of 129 copies of file[65535]
  file[65535] = 0xF0;
  const Bytes bitmap = picture_export::unpack_picture_file(file);
  const std::size_t stored = (65534 - 512) / 2;
  EXPECT_EQ(bitmap[stored - 1], 0xF0);  // ~0x0F
  EXPECT_EQ(bitmap[stored], 0x00);      // dark: the data ended
}

class RunExport : public ::testing::Test {
 protected:
  void SetUp() override {
    input = dir.file("PICTURE.MAC");
    write_bytes(input, macbinary_file(pack_rows(sample_ink(43))));
  }
  int run(const std::string& out, const std::string& in,
          viewer::ExportOverwrite overwrite = viewer::ExportOverwrite::refuse) {
    ::testing::internal::CaptureStderr();
    const int status = viewer::run_export(out, in, overwrite);
    message = ::testing::internal::GetCapturedStderr();
    return status;
  }
  bool only_file_is(const std::string& name) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.path().filename() != "PICTURE.MAC") {
        ++files;
        if (entry.path().filename() != name) return false;
      }
    return files == (name.empty() ? 0 : 1);
  }
  TempDir dir;
  std::string input;
  std::string message;
};

// Plumbing: run_export writes what export_picture makes (checked above) to
// the file named.
TEST_F(RunExport, WritesWhatExportPictureMakes) {
  for (const char* name : {"out.pbm", "out.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run(dir.file(name), input), 0);
    EXPECT_EQ(message, "");
    const auto expected = picture_export::export_picture(read_bytes(input),
                                                         *picture_export::picture_format_for(name));
    EXPECT_EQ(read_bytes(dir.file(name)), *expected);
  }
}

TEST_F(RunExport, FailuresLeaveNoFileAndSayWhyOnOneLine) {
  const struct {
    const char* name;
    std::string out, in;
    int status;  // 2 for a usage error
  } cases[] = {
      {"missing picture", dir.file("out.pbm"), dir.file("NONE.MAC"), 1},
      {"picture is a folder", dir.file("out.pbm"), dir.path().string(), 1},
      {"unknown format", dir.file("out.gif"), input, 2},
      {"folder of the output missing", dir.file("no/out.png"), input, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.out, c.in), c.status);
    EXPECT_EQ(message.rfind("luxo: ", 0), 0u) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_TRUE(only_file_is(""));
  }
}

TEST_F(RunExport, ReplacesAnExistingFileOnlyWhenForced) {
  const std::string out = dir.file("out.pbm");
  write_bytes(out, {'o', 'l', 'd'});
  EXPECT_EQ(run(out, input), 1);
  EXPECT_NE(message.find("exists"), std::string::npos) << message;
  EXPECT_EQ(read_bytes(out), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(run(out, input, viewer::ExportOverwrite::allow), 0);
  EXPECT_EQ(read_bytes(out).size(), 11 + 51840u);
  EXPECT_TRUE(only_file_is("out.pbm"));
}

// Plumbing: luxo --export reaches run_export.
TEST_F(RunExport, ThroughTheProgram) {
  const std::string out = dir.file("out.png");
  const std::string command = std::string(LUXO_BINARY) + " --export=" + out + " " + input;
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(read_bytes(out),
            *picture_export::export_picture(read_bytes(input), PictureFormat::png));
  const std::string again = command + " 2>/dev/null";
  EXPECT_NE(std::system(again.c_str()), 0);  // refuses to overwrite
}

}  // namespace
}  // namespace engine::test
