// libluxo through its C API only: decoding against netpbm's macptopbm and
// the engine as `luxo --info` reports it, encoding against pbmtomacp and
// byte for byte against the converter's own files.
#include <gtest/gtest.h>
#include <luxo.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/tools.h"

namespace {

using Bytes = std::vector<unsigned char>;
using test_support::read_bytes;
using test_support::run_program;
using test_support::TempDir;
using test_support::write_bytes;

const std::string k_samples = SAMPLES_DIR;
const char* const k_sample_names[] = {"GREYS.MAC", "RINGS.MAC", "WAVES.MAC"};

struct Decoded {
  int result = -99;
  Bytes rows = Bytes(LUXO_PICTURE_BYTES, 0x5A);
};

Decoded decode(const Bytes& file) {
  Decoded d;
  d.result = luxo_decode(file.data(), file.size(), d.rows.data());
  return d;
}

Bytes encode(const Bytes& rows, const char* name) {
  unsigned char* out = nullptr;
  size_t size = 0;
  EXPECT_EQ(luxo_encode(rows.data(), name, &out, &size), LUXO_OK);
  Bytes file(out, out + size);
  luxo_free(out);
  return file;
}

// A picture that packs into every kind of run: long and short repeats,
// literal groups, rows of one byte, and bytes equal in twos.
Bytes random_rows(unsigned seed) {
  std::mt19937 rng(seed);
  Bytes rows(LUXO_PICTURE_BYTES);
  std::size_t i = 0;
  while (i < rows.size()) {
    const std::size_t run = std::min<std::size_t>(rows.size() - i, 1 + rng() % 90);
    const unsigned kind = rng() % 3;
    const auto value = static_cast<unsigned char>(rng());
    for (std::size_t k = 0; k < run; ++k)
      rows[i + k] = kind == 0   ? value
                    : kind == 1 ? static_cast<unsigned char>(rng())
                                : value ^ (k / 2 & 1);
    i += run;
  }
  return rows;
}

Bytes pbm_of(const Bytes& rows) {
  const std::string header = "P4\n576 720\n";
  Bytes pbm(header.begin(), header.end());
  pbm.insert(pbm.end(), rows.begin(), rows.end());
  return pbm;
}

// The raster of a PBM that netpbm wrote for a 576 x 720 picture.
Bytes raster_of(const Bytes& pbm) {
  if (pbm.size() < LUXO_PICTURE_BYTES) return {};
  return Bytes(pbm.end() - LUXO_PICTURE_BYTES, pbm.end());
}

// macptopbm over a file; extra_skip 128 for a file with a header.
Bytes macptopbm(const TempDir& dir, const Bytes& file, bool header) {
  write_bytes(dir.file("in.mac"), file);
  const std::string command = std::string("macptopbm ") + (header ? "-extraskip 128 " : "") +
                              dir.file("in.mac") + " > " + dir.file("out.pbm") + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  return raster_of(read_bytes(dir.file("out.pbm")));
}

Bytes pbmtomacp(const TempDir& dir, const Bytes& rows) {
  write_bytes(dir.file("in.pbm"), pbm_of(rows));
  const std::string command = "pbmtomacp " + dir.file("in.pbm") + " > " + dir.file("out.mac");
  if (std::system(command.c_str()) != 0) return {};
  return read_bytes(dir.file("out.mac"));
}

// A 128-byte header in front of a file without one, its fork length set.
Bytes with_header(const Bytes& plain, const std::string& name) {
  Bytes file(128, 0);
  file[1] = static_cast<unsigned char>(name.size());
  std::memcpy(file.data() + 2, name.data(), name.size());
  std::memcpy(file.data() + 65, "PNTGPANT", 8);
  file[85] = static_cast<unsigned char>(plain.size() >> 8 & 0xFF);
  file[86] = static_cast<unsigned char>(plain.size() & 0xFF);
  file.insert(file.end(), plain.begin(), plain.end());
  return file;
}

TEST(Libluxo, SamplesDecodeAsNetpbmReadsThemAndEncodeBackToTheirBytes) {
  const bool netpbm = test_support::have_tool("macptopbm");
  TempDir dir;
  for (const char* name : k_sample_names) {
    SCOPED_TRACE(name);
    const Bytes file = read_bytes(k_samples + "/" + name);
    const Decoded d = decode(file);
    ASSERT_EQ(d.result, LUXO_OK);
    // The samples were written by the converter, named by themselves.
    EXPECT_EQ(encode(d.rows, name), file);
    if (netpbm) {
      EXPECT_EQ(macptopbm(dir, file, true), d.rows);
    }
  }
  LUXO_REQUIRE_TOOL(netpbm, "macptopbm");
}

TEST(Libluxo, RandomPicturesAgreeWithNetpbmBothWays) {
  LUXO_REQUIRE_TOOL(test_support::have_tool("macptopbm") && test_support::have_tool("pbmtomacp"),
                    "netpbm");
  TempDir dir;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Bytes rows = random_rows(seed);
    // netpbm's packing, read by the library, with and without a header.
    const Bytes theirs = pbmtomacp(dir, rows);
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(decode(theirs).rows, rows);
    EXPECT_EQ(decode(theirs).result, LUXO_OK);
    EXPECT_EQ(decode(with_header(theirs, "THEIRS")).rows, rows);
    // The library's packing, read by netpbm and by the library.
    for (const char* name : {static_cast<const char*>(nullptr), "OURS.MAC"}) {
      const Bytes ours = encode(rows, name);
      EXPECT_EQ(ours[0] == 0 && ours[1] == 0, name == nullptr);
      EXPECT_EQ(macptopbm(dir, ours, name != nullptr), rows);
      EXPECT_EQ(decode(ours).rows, rows);
    }
  }
}

// `luxo --info` as key=value pairs.
std::map<std::string, std::string> viewer_info(const std::string& path) {
  const auto run = run_program(LUXO_BINARY, {"--info", path});
  std::map<std::string, std::string> fields;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

TEST(Libluxo, CutPicturesFillWhatTheyHoldAndReportItAsTheViewerDoes) {
  TempDir dir;
  const Bytes rows = random_rows(7);
  for (const char* name : {static_cast<const char*>(nullptr), "CUT"}) {
    const Bytes whole = encode(rows, name);
    for (const std::size_t keep : {std::size_t{0}, std::size_t{300}, std::size_t{700},
                                   whole.size() / 3, whole.size() - 80}) {
      SCOPED_TRACE(std::string(name ? "header, " : "no header, ") + std::to_string(keep));
      const Bytes cut(whole.begin(), whole.begin() + keep);
      const Decoded d = decode(cut);
      EXPECT_EQ(d.result, LUXO_INCOMPLETE);
      luxo_picture_info info{};
      ASSERT_EQ(luxo_info(cut.data(), cut.size(), &info), LUXO_OK);
      EXPECT_EQ(info.complete, 0);
      write_bytes(dir.file("cut.mac"), cut);
      const auto fields = viewer_info(dir.file("cut.mac"));
      EXPECT_EQ(fields.at("rows"), std::to_string(info.rows));
      EXPECT_EQ(fields.at("data_start"), std::to_string(info.data_start));
      EXPECT_EQ(fields.at("data_end"), std::to_string(info.data_end));
      EXPECT_EQ(fields.at("data_bytes"), std::to_string(info.data_bytes));
      EXPECT_EQ(fields.at("trailing_bytes"), std::to_string(info.trailing_bytes));
      EXPECT_EQ(fields.at("header"), info.header ? "yes" : "no");
      if (info.header) {
        EXPECT_EQ(fields.at("name"), info.name);
      }
      // The rows the data filled are the picture's; the rows after are dark.
      const std::size_t filled = info.rows > 0 ? (info.rows - 1) * LUXO_ROW_BYTES : 0;
      EXPECT_TRUE(std::equal(rows.begin(), rows.begin() + filled, d.rows.begin()));
      const std::size_t dark = std::min<std::size_t>(info.rows + 1, LUXO_HEIGHT) * LUXO_ROW_BYTES;
      EXPECT_TRUE(std::all_of(d.rows.begin() + dark, d.rows.end(),
                              [](unsigned char b) { return b == 0xFF; }));
    }
  }
}

TEST(Libluxo, EncodesAsTheConverterWrites) {
  TempDir dir;
  const std::string art = "  *****  \n *     * \n*  o o  *\n*   ^   *\n *  -  * \n  *****  \n";
  write_bytes(dir.file("face.txt"), Bytes(art.begin(), art.end()));
  const std::string command =
      "cd " + dir.str() + " && " + VORN_BINARY + " --convert face.txt face.mac >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Bytes file = read_bytes(dir.file("face.mac"));
  const Decoded d = decode(file);
  ASSERT_EQ(d.result, LUXO_OK);
  EXPECT_EQ(encode(d.rows, "face.txt"), file);
  // A name is cut at 63 bytes as the converter cuts it.
  const std::string long_name(80, 'n');
  const Bytes named = encode(d.rows, long_name.c_str());
  EXPECT_EQ(named[1], 63);
  EXPECT_EQ(std::string(named.begin() + 2, named.begin() + 65), long_name.substr(0, 63));
  EXPECT_EQ(decode(named).rows, d.rows);
}

// The file's own buffer as rows: the result and the picture are those of a
// decode into rows of their own, whether the picture is whole or cut.
TEST(Libluxo, DecodesInPlace) {
  for (const char* name : k_sample_names) {
    const Bytes file = read_bytes(k_samples + "/" + name);
    for (const std::size_t keep : {file.size(), file.size() / 2, std::size_t{600}}) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(keep));
      const Bytes cut(file.begin(), file.begin() + keep);
      const Decoded apart = decode(cut);
      Bytes buffer = cut;
      buffer.resize(std::max<std::size_t>(keep, LUXO_PICTURE_BYTES));
      EXPECT_EQ(luxo_decode(buffer.data(), keep, buffer.data()), apart.result);
      buffer.resize(LUXO_PICTURE_BYTES);
      EXPECT_EQ(buffer, apart.rows);
    }
  }
}

TEST(Libluxo, RefusesBadArguments) {
  Bytes rows(LUXO_PICTURE_BYTES, 0);
  const unsigned char byte = 0;
  unsigned char* out = nullptr;
  size_t size = 0;
  luxo_picture_info info{};
  EXPECT_EQ(luxo_decode(nullptr, 1, rows.data()), LUXO_ERROR_ARGUMENT);
  EXPECT_EQ(luxo_decode(&byte, 1, nullptr), LUXO_ERROR_ARGUMENT);
  EXPECT_EQ(luxo_encode(nullptr, nullptr, &out, &size), LUXO_ERROR_ARGUMENT);
  EXPECT_EQ(luxo_encode(rows.data(), nullptr, nullptr, &size), LUXO_ERROR_ARGUMENT);
  EXPECT_EQ(luxo_encode(rows.data(), nullptr, &out, nullptr), LUXO_ERROR_ARGUMENT);
  // An empty name would make a header that reads as none.
  EXPECT_EQ(luxo_encode(rows.data(), "", &out, &size), LUXO_ERROR_ARGUMENT);
  EXPECT_EQ(luxo_info(nullptr, 1, &info), LUXO_ERROR_ARGUMENT);
  EXPECT_EQ(luxo_info(&byte, 1, nullptr), LUXO_ERROR_ARGUMENT);
  // No data at all is an empty file: a dark picture, cut.
  EXPECT_EQ(luxo_decode(nullptr, 0, rows.data()), LUXO_INCOMPLETE);
  EXPECT_EQ(rows, Bytes(LUXO_PICTURE_BYTES, 0xFF));
  luxo_free(nullptr);
  EXPECT_STREQ(luxo_version(), LUXO_EXPECTED_VERSION);
}

}  // namespace
