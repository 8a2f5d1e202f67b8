// End-to-end runs of the viewer's batch modes through the built program:
// command lines and what they print, return and write.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/export/contact_sheet.h"
#include "engine/export/picture_export.h"
#include "engine/export/thumbnail.h"
#include "engine/format/png_writer.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using test_support::read_bytes;

const std::string k_rings = (fs::path(SAMPLES_DIR) / "RINGS.MAC").string();
const std::string k_greys = (fs::path(SAMPLES_DIR) / "GREYS.MAC").string();

using picture_export::PictureFormat;

// Expected output comes from the export library called in the test's own process, so the
// comparisons check how the program reads, names and writes files, not the encoding itself. A
// failed export is recorded without ending the test, and the empty result keeps the caller from
// touching a missing value.
Bytes exported(const Bytes& picture, PictureFormat format) {
  auto encoded = picture_export::export_picture(picture, format);
  EXPECT_TRUE(encoded.ok());
  return encoded.ok() ? Bytes(encoded->begin(), encoded->end()) : Bytes{};
}

std::string text_of(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A folder of test files; "@NAME" in an argument stands for its path there.
class LuxoBatch : public testing::Test {
 protected:
  std::string at(const std::string& name) const { return (dir.path() / name).string(); }

  // Only the first "@" of an argument is replaced, and what follows it is taken as the name:
  // "--export=@sub/link.pbm" becomes "--export=" plus the folder's path and "/sub/link.pbm". A
  // bare "@" at the end, as in "--mount=C:@", gives the folder itself.
  std::vector<std::string> expand(const std::vector<std::string>& args) const {
    std::vector<std::string> out;
    for (const std::string& a : args) {
      const std::size_t at_sign = a.find('@');
      out.push_back(
          at_sign == std::string::npos ? a : a.substr(0, at_sign) + at(a.substr(at_sign + 1)));
    }
    return out;
  }

  // Runs luxo; in what it prints, the folder's path is "@" again.
  test_support::RunResult luxo(const std::vector<std::string>& args,
                               const std::string& input = "") {
    auto run = test_support::run_program_with_input(LUXO_BINARY, expand(args), input);
    for (std::string* text : {&run.out, &run.err}) {
      // The slash belongs to the search text, so the folder's path plus "/short.mac" becomes
      // "@short.mac", the form used in the expected messages. The loop ends because no replacement
      // brings the folder's path back.
      const std::string folder = dir.str() + "/";
      for (std::size_t p; (p = text->find(folder)) != std::string::npos;)
        text->replace(p, folder.size(), "@");
    }
    return run;
  }

  void copy_sample(const std::string& sample, const std::string& name) {
    fs::copy_file(sample, dir.path() / name);
  }

  // GoogleTest makes a new fixture object for each test, so tests can reuse names such as
  // sheet.png; within one test the files stay from run to run, and several tests rely on that.
  test_support::TempDir dir;
};

TEST_F(LuxoBatch, AnOutputThatIsThePictureIsRefusedWhateverItsSpelling) {
  copy_sample(k_rings, "rings.pbm");  // a picture under an export name
  fs::create_directory(dir.path() / "sub");
  fs::create_symlink("../rings.pbm", dir.path() / "sub/link.pbm");
  // A hard link has no target path that leads back to rings.pbm, so comparing resolved paths
  // cannot catch this spelling; the files themselves have to be compared.
  fs::create_hard_link(dir.path() / "rings.pbm", dir.path() / "hard.png");
  const Bytes original = read_bytes(at("rings.pbm"));
  const char* const outs[] = {"--export=@rings.pbm", "--export=@sub/../rings.pbm",
                              "--export=@sub/link.pbm", "--export=@hard.png"};
  for (const char* out : outs) {
    SCOPED_TRACE(out);
    // --force permits replacing an existing output, so the refusal has to come from the check for
    // the same file and not from the rule that existing files are kept.
    const auto run = luxo({out, "--force", "@rings.pbm"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is the same file as the picture"), std::string::npos) << run.err;
    EXPECT_EQ(read_bytes(at("rings.pbm")), original);
  }
  // Standard input read from the output file, in each mode that writes one.
  const std::vector<std::string> modes[] = {{"--export=@hard.png", "-"},
                                            {"--thumbnail=64", "-", "@hard.png"},
                                            {"--contact-sheet=@hard.png", "-"}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode[0]);
    // After -c and the script, sh takes LUXO_BINARY as $0 and the hard link's path as $1. The
    // shift drops that path, so the first mode runs luxo with --force, --export=... and "-", with
    // standard input open on the file. exec puts luxo in the shell's place, so the status is
    // luxo's own.
    std::vector<std::string> args = {"-c", "in=$1; shift; exec \"$0\" \"$@\" < \"$in\"",
                                     LUXO_BINARY, at("hard.png"), "--force"};
    for (const std::string& arg : expand(mode)) args.push_back(arg);
    const auto run = test_support::run_program("/bin/sh", args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "luxo: " + at("hard.png") + ": is the same file as the picture -\n");
    EXPECT_EQ(read_bytes(at("rings.pbm")), original);
  }
}

// Command lines of the batch modes: what each prints, returns and writes.
TEST_F(LuxoBatch, CommandLines) {
  const Bytes rings = read_bytes(k_rings);
  const Bytes greys = read_bytes(k_greys);
  // The picture data starts at byte 640, so 3000 bytes leave 2360 of it, which end after row 51.
  const Bytes short_rings(rings.begin(), rings.begin() + 3000);
  test_support::write_bytes(at("short.mac"), short_rings);
  test_support::write_text(at("file"), "x");
  test_support::write_text(at("empty.mac"), "");
  const std::string warn_short =
      "luxo: @short.mac: warning: the data ends after row 51 of 720; the rest is dark\n";
  // Paths in files and absent are relative to the test's folder. The cases run in order in that
  // one folder, so an export that succeeds uses an output name no other case has.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;  // standard input
    int status;
    std::string out;
    std::string err;  // "*" followed by text: only that must appear
    std::vector<std::pair<std::string, Bytes>> files = {};
    std::vector<std::string> absent = {};
  };
  const Case cases[] = {
      {"to standard output as PBM",
       {"--export=-", k_rings},
       "",
       0,
       text_of(exported(rings, PictureFormat::pbm)),
       ""},
      {"to standard output as PNG",
       {"--export=-", "--format=png", k_rings},
       "",
       0,
       text_of(exported(rings, PictureFormat::png)),
       ""},
      {"from standard input",
       {"--export=@in.png", "-"},
       text_of(rings),
       0,
       "",
       "",
       {{"in.png", exported(rings, PictureFormat::png)}}},
      {"standard input to standard output",
       {"--export=-", "-"},
       text_of(greys),
       0,
       text_of(exported(greys, PictureFormat::pbm)),
       ""},
      {"an empty file is written and warned about",
       {"--export=@null.png", "@empty.mac"},
       "",
       0,
       "",
       "luxo: @empty.mac: warning: too short to be a picture file; the picture is dark\n",
       {{"null.png", exported({}, PictureFormat::png)}}},
      {"a device is not a picture file",
       {"--export=@dev.png", "/dev/null"},
       "",
       1,
       "",
       "luxo: /dev/null: not a regular file\n",
       {},
       {"dev.png"}},
      {"data that ends early",
       {"--export=@short.pbm", "@short.mac"},
       "",
       0,
       "",
       warn_short,
       {{"short.pbm", exported(short_rings, PictureFormat::pbm)}}},
      {"data from standard input that ends early",
       {"--export=-", "-"},
       text_of(short_rings),
       0,
       text_of(exported(short_rings, PictureFormat::pbm)),
       "luxo: -: warning: the data ends after row 51 of 720; the rest is dark\n"},
      {"a format the name contradicts",
       {"--export=@f.png", "--format=pbm", k_rings},
       "",
       2,
       "",
       "luxo: @f.png: the name does not end in .pbm as --format asks\n",
       {},
       {"f.png"}},
      {"a format to the name's liking",
       {"--export=@g.PNG", "--format=png", k_rings},
       "",
       0,
       "",
       "",
       {{"g.PNG", exported(rings, PictureFormat::png)}}},
      {"an unknown format", {"--export=-", "--format=gif", k_rings}, "", 2, "", "*unknown format"},
      {"two pictures for one OUT",
       {"--export=@x.png", k_rings, k_greys},
       "",
       2,
       "",
       "*exactly one"},
      {"two modes at once", {"--export=@x.png", "--info", k_rings}, "", 2, "", "*combined"},
      {"a folder of exports",
       {"--export-dir=@out", k_rings, k_greys},
       "",
       0,
       "",
       "",
       {{"out/RINGS.png", exported(rings, PictureFormat::png)},
        {"out/GREYS.png", exported(greys, PictureFormat::png)}}},
      {"a failed file and the others",
       {"--export-dir=@new/deeper", "--format=pbm", k_rings, "@nosuch.mac", "@short.mac", k_greys},
       "",
       1,
       "",
       "luxo: @nosuch.mac: no such file or directory\n" + warn_short +
           "luxo: 3 of 4 exported, 1 failed\n",
       {{"new/deeper/RINGS.pbm", exported(rings, PictureFormat::pbm)},
        {"new/deeper/short.pbm", exported(short_rings, PictureFormat::pbm)},
        {"new/deeper/GREYS.pbm", exported(greys, PictureFormat::pbm)}},
       {"nosuch.pbm"}},
      {"two files of one base name",
       {"--export-dir=@twice", k_rings, "@sub/RINGS.MAC"},
       "",
       1,
       "",
       "luxo: @twice/RINGS.png: already written by this run for " + k_rings +
           "\nluxo: 1 of 2 exported, 1 failed\n",
       {{"twice/RINGS.png", exported(rings, PictureFormat::png)}}},
      {"standard input into a folder",
       {"--export-dir=@in", "-"},
       text_of(greys),
       0,
       "",
       "",
       {{"in/STDIN.png", exported(greys, PictureFormat::png)}}},
      {"standard input twice",
       {"--export-dir=@in2", "-", "-"},
       "",
       2,
       "",
       "*only once",
       {},
       {"in2"}},
      {"a folder that cannot be made", {"--export-dir=@file/sub", k_rings}, "", 1, "", "*folder"},
      {"an export folder without files", {"--export-dir=@none"}, "", 2, "", "*needs"},
  };
  // This second RINGS.MAC gives the same output name as the sample. The sample comes first on the
  // command line, so it is exported and the copy is refused rather than replacing twice/RINGS.png.
  fs::create_directory(dir.path() / "sub");
  copy_sample(k_rings, "sub/RINGS.MAC");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = luxo(c.args, c.input);
    EXPECT_EQ(run.status, c.status) << run.err;
    // Comparing inside EXPECT_TRUE keeps binary picture data out of the failure message; the size
    // is printed instead.
    EXPECT_TRUE(run.out == c.out) << "stdout: " << run.out.size() << " bytes";
    // After "*" the text may stand anywhere in stderr, but stderr must then hold exactly one line
    // end, so an error followed by further lines fails. Without "*" the whole of stderr has to
    // match, and an empty expectation demands silence.
    if (!c.err.empty() && c.err[0] == '*') {
      EXPECT_NE(run.err.find(c.err.substr(1)), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    } else {
      EXPECT_EQ(run.err, c.err);
    }
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(read_bytes(at(name)), bytes) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(at(name))) << name;
  }
}

TEST_F(LuxoBatch, Thumbnails) {
  const Bytes rings = read_bytes(k_rings);
  const auto expected = picture_export::thumbnail_png(rings, 128);
  ASSERT_TRUE(expected.ok());
  const Bytes png(expected->begin(), expected->end());
  // The order matters: the first case writes t.png at size 128 and the third asks for size 64
  // under the same name. The comparison after the loop then shows that the refusal left the first
  // thumbnail as it was.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
    const char* err;  // a part of the one line on stderr
  } const cases[] = {
      {"into a file", {"--thumbnail=128", k_rings, "@t.png"}, 0, "", ""},
      {"to standard output", {"--thumbnail=128", k_rings, "-"}, 0, text_of(png), ""},
      {"an existing file is kept", {"--thumbnail=64", k_rings, "@t.png"}, 1, "", "exists"},
      {"size 0", {"--thumbnail=0", k_rings, "@u.png"}, 2, "", "1 to 720"},
      {"size 721", {"--thumbnail=721", k_rings, "@u.png"}, 2, "", "1 to 720"},
      {"not a number", {"--thumbnail=big", k_rings, "@u.png"}, 2, "", "1 to 720"},
      {"not a PNG", {"--thumbnail=64", k_rings, "@u.jpg"}, 2, "", ".png"},
      {"no OUT", {"--thumbnail=64", k_rings}, 2, "", "FILE and OUT.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = luxo(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.out == c.out);
    if (*c.err == 0) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
  }
  EXPECT_EQ(read_bytes(at("t.png")), png);
  EXPECT_FALSE(fs::exists(at("u.png")));
}

TEST_F(LuxoBatch, ContactSheets) {
  // The missing file stands between two good ones: the status is 1, yet the sheet is written, and
  // GREYS takes the second cell instead of leaving a gap before it.
  const auto run = luxo({"--contact-sheet=@sheet.png", k_rings, "@nosuch.mac", k_greys});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "luxo: @nosuch.mac: no such file or directory\n");
  const auto sheet = format::decode_png_rgb(read_bytes(at("sheet.png")));
  ASSERT_TRUE(sheet.ok());
  // Two cells of 102 + 8 pixels across, one row of 128 + 4 + 8 + 8 down.
  EXPECT_EQ(sheet->width, 8 + 2 * 110);
  EXPECT_EQ(sheet->height, 8 + 148);
  // The decoded sheet has three samples a pixel, row after row, and the first one is enough for a
  // grey pixel. The sheet is 228 pixels wide, so pixel (8, 8) starts at sample 3 * (8 * 228 + 8) =
  // 5496.
  const auto grey_at = [&](int x, int y) { return sheet->samples[3 * (y * sheet->width + x)]; };
  const auto rings = picture_export::sheet_thumbnail(read_bytes(k_rings));
  const auto greys = picture_export::sheet_thumbnail(read_bytes(k_greys));
  // Steps of 9 and 7 take a sample of the pixels instead of comparing them all. The second cell
  // starts at 8 + 110 = 118; the thumbnails hold one sample a pixel, 102 a row.
  for (int y = 0; y < 128; y += 9) {
    for (int x = 0; x < 102; x += 7) {
      ASSERT_EQ(grey_at(8 + x, 8 + y), rings.samples[y * 102 + x]);
      ASSERT_EQ(grey_at(118 + x, 8 + y), greys.samples[y * 102 + x]);
    }
  }
  // The names under the thumbnails are ink on the white sheet.
  for (int cell : {0, 1}) {
    int ink = 0;
    for (int y = 140; y < 148; ++y) {
      for (int x = 8 + cell * 110; x < 110 + cell * 110; ++x) ink += grey_at(x, y) == 0;
    }
    EXPECT_GT(ink, 20) << cell;
  }
  // These calls build on the sheet written above: a name not ending in .png is a usage error (2),
  // an existing output is a failure (1), and --force lets the same command succeed.
  EXPECT_EQ(luxo({"--contact-sheet=@sheet.jpg", k_rings}).status, 2);
  EXPECT_EQ(luxo({"--contact-sheet=@sheet.png", k_rings}).status, 1);  // it exists
  EXPECT_EQ(luxo({"--contact-sheet=@sheet.png", "--force", k_rings}).status, 0);
}

// Each cell has a thin grey frame around its thumbnail and name, so that a
// white picture's name is its own; a name cut to its cell's 13 characters
// ends with a mark that it was cut.
TEST_F(LuxoBatch, ContactSheetCellsAreFramedAndCutNamesMarked) {
  fs::copy_file(k_rings, at("a picture with a long name.MAC"));
  fs::copy_file(k_rings, at("THIRTEEN_.MAC"));  // 13 characters: not cut
  const auto run = luxo(
      {"--contact-sheet=@sheet.png", k_rings, "@a picture with a long name.MAC", "@THIRTEEN_.MAC"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto sheet = format::decode_png_rgb(read_bytes(at("sheet.png")));
  ASSERT_TRUE(sheet.ok());
  const auto grey_at = [&](int x, int y) { return sheet->samples[3 * (y * sheet->width + x)]; };
  constexpr uint8_t k_frame = 160;
  for (int cell = 0; cell < 3; ++cell) {
    SCOPED_TRACE(cell);
    // Three pixels out from the thumbnail (102 x 128 at 8 + 110 a cell, 8)
    // and from the name below it (rows 140 to 147).
    const int left = 8 + cell * 110 - 3;
    // The thumbnail's last column is 8 + 101 = 109, and three further is 112. The first cell's
    // frame thus spans columns 5 to 112 and the second starts at 115, which leaves two columns of
    // paper between them.
    const int right = 8 + cell * 110 + 102 + 2;
    // Rows 5 and 150 are the frame's top and bottom: three above the thumbnail's first row, 8, and
    // three below the name's last row, 147. Both ends of this loop therefore fall on corners.
    for (int y = 5; y <= 150; y += 5) {
      EXPECT_EQ(grey_at(left, y), k_frame) << y;
      EXPECT_EQ(grey_at(right, y), k_frame) << y;
    }
    for (int x = left; x <= right; x += 3) {
      EXPECT_EQ(grey_at(x, 5), k_frame) << x;
      EXPECT_EQ(grey_at(x, 150), k_frame) << x;
    }
    // Paper just inside and outside the frame, beside the name.
    EXPECT_EQ(grey_at(left + 1, 145), 255);
    EXPECT_EQ(grey_at(left - 1, 145), 255);
  }
  // The last of the 13 characters: the cut mark (the font's "»": two
  // chevrons) in the cut name, the name's own "C" in the other.
  const auto last_glyph = [&](int cell) {
    // This collects 64 characters, eight rows of eight one after another, so the first eight are
    // the glyph's top row.
    std::string bits;
    // Thirteen characters of 8 pixels take 104, two more than the thumbnail's 102, so the name
    // starts one pixel to the left of it; that is the -1. Twelve characters further is the last
    // one: column 103 in the first cell, 213 in the second.
    const int x0 = 8 + cell * 110 - 1 + 12 * 8;
    for (int y = 140; y < 148; ++y) {
      for (int x = x0; x < x0 + 8; ++x) bits += grey_at(x, y) == 0 ? '#' : '.';
    }
    return bits;
  };
  const std::string cut = last_glyph(1);
  const std::string whole = last_glyph(2);
  EXPECT_NE(cut, whole);
  EXPECT_EQ(whole.substr(0, 8), "..####..") << whole;  // the top of a C
  // More than 8 black pixels show that a mark was drawn; the empty top row then tells it from the
  // C, whose top row has ink.
  EXPECT_GT(std::count(cut.begin(), cut.end(), '#'), 8) << cut;
  EXPECT_EQ(cut.substr(0, 8), "........") << cut;
}

TEST_F(LuxoBatch, ManyFilesInParallelGiveWhatOneAtATimeGives) {
  const Bytes rings = read_bytes(k_rings);
  const Bytes greys = read_bytes(k_greys);
  std::vector<std::string> args = {"--export-dir=@out"};
  // Odd numbers are RINGS and even ones GREYS, so an output made from a neighbour's input has the
  // wrong bytes. With a single picture throughout, a mix-up between parallel exports would go
  // unseen.
  for (int i = 0; i < 64; ++i) {
    const std::string name = "P" + std::to_string(i) + ".MAC";
    copy_sample(i % 2 ? k_rings : k_greys, name);
    args.push_back("@" + name);
  }
  const auto run = luxo(args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");  // no progress line when stderr is no terminal
  const Bytes rings_png = exported(rings, PictureFormat::png);
  const Bytes greys_png = exported(greys, PictureFormat::png);
  for (int i = 0; i < 64; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read_bytes(at("out/P" + std::to_string(i) + ".png")), i % 2 ? rings_png : greys_png);
  }
  // Every file was put in place; no temporary file is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "out"), fs::directory_iterator()),
            64);
}

// The PNG exports are never much larger than the smallest that zlib makes
// of the picture (level 9 with the best of the PNG filters: RINGS 10,656
// bytes, GREYS 774, WAVES 3,437), a quarter larger at most. GREYS, a
// page of fill patterns, is the one that the fast levels leave at twice
// zlib's size.
TEST_F(LuxoBatch, PngExportsAreNearTheSmallestDeflateMakes) {
  const struct {
    const char* sample;
    std::size_t zlib_smallest;
  } cases[] = {{"RINGS.MAC", 10656}, {"GREYS.MAC", 774}, {"WAVES.MAC", 3437}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    const auto run =
        luxo({"--export=-", "--format=png", (fs::path(SAMPLES_DIR) / c.sample).string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The size sum below holds for a PNG only, so other output ends the test here. Bytes 1 to 3 of
    // the PNG signature are the letters "PNG".
    ASSERT_EQ(run.out.compare(1, 3, "PNG"), 0);
    // 8 bytes of signature, 25 of IHDR and 12 of IEND around the one IDAT.
    const std::size_t deflated = run.out.size() - 8 - 25 - 12 - 12;
    // Multiplying both sides tests for at most 1.25 times zlib_smallest without fractions. For
    // GREYS the limit is 774 * 5 = 3870, so 967 bytes (3868) pass and 968 (3872) fail. The second
    // 12 subtracted above is the IDAT chunk's own length, type and checksum.
    EXPECT_LE(deflated * 4, c.zlib_smallest * 5) << deflated << " bytes";
  }
}

TEST_F(LuxoBatch, InfoSaysWhatThePictureFileHolds) {
  const Bytes rings = read_bytes(k_rings);
  test_support::write_bytes(at("short.mac"), Bytes(rings.begin(), rings.begin() + 3000));
  const std::string rings_info =
      "file=" + k_rings +
      "\nheader=yes\nheader_reason=bytes 0 and 1 are not both 0\nname=RINGS.MAC\n"
      "data_start=640\ndata_end=46314\ndata_end_reason=the header's data fork ends at 46314, "
      "inside the file and near its end: there\ndata_bytes=45674\nrows=720\ncomplete=yes\n"
      "trailing_bytes=0\n";
  // There is no file= line here because the text serves both the file and standard input. The name
  // stays RINGS.MAC since it comes from the header in the data, not from the path, and 3000 - 640
  // = 2360 bytes of data remain.
  const std::string short_info =
      "header=yes\nheader_reason=bytes 0 and 1 are not both 0\nname=RINGS.MAC\n"
      "data_start=640\ndata_end=3000\ndata_end_reason=the header's data fork ends at 46314, "
      "beyond the end of the file: to the end of the file\ndata_bytes=2360\nrows=51\n"
      "complete=no\ntrailing_bytes=0\n";
  // The missing file between the two is reported on stderr and adds nothing to stdout, where one
  // blank line separates the records; the run goes on but returns 1.
  const auto both = luxo({"--info", k_rings, "@nosuch", "@short.mac"});
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.out, rings_info + "\nfile=@short.mac\n" + short_info);
  EXPECT_EQ(both.err, "luxo: @nosuch: no such file or directory\n");

  const auto piped = luxo({"--info", "-"}, std::string(rings.begin(), rings.begin() + 3000));
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, "file=-\n" + short_info);

  test_support::write_text(at("empty.mac"), "");
  const auto plain = luxo({"--info", "@empty.mac"});
  EXPECT_EQ(plain.status, 0);
  // An empty file has no bytes 0 and 1, and both count as 0. It is described as a file without
  // rows, not treated as an error.
  EXPECT_NE(plain.out.find("header=no\nheader_reason=bytes 0 and 1 are both 0\n"),
            std::string::npos)
      << plain.out;
  EXPECT_NE(plain.out.find("rows=0\ncomplete=no\n"), std::string::npos) << plain.out;
}

}  // namespace

namespace {

// `luxo FILE...` and `luxo DIR`: the pictures at once, or a folder's list.
class LuxoOpen : public LuxoBatch {
 protected:
  // The screen of a picture viewed the usual way: banner, name, RETURN.
  Bytes viewed(const std::string& sample) {
    // A folder of its own keeps this run's 0001.vram apart from the snaps folder that the tests
    // read through snap().
    test_support::TempDir snaps;
    const std::string name = fs::path(sample).stem().string();
    const auto run = test_support::run_program(
        LUXO_BINARY, {"--display=headless", "--mount=C:" + std::string(SAMPLES_DIR),
                      "--keys=Enter \"" + name + "\" Enter Snap", "--snap-dir=" + snaps.str()});
    EXPECT_EQ(run.status, 0) << run.err;
    return read_bytes(snaps.path() / "0001.vram");
  }
  // This matches the --snap-dir=@snaps of the runs. Snapshots are numbered from 0001 in the order
  // of the Snap keys, and final.txt holds the screen at the end of the run.
  std::string snap(const std::string& name) const { return (dir.path() / "snaps" / name).string(); }
  std::vector<std::string> screen(const std::string& name) const {
    return test_support::snapshot_lines(snap(name));
  }
};

TEST_F(LuxoOpen, FilesOpenAtOnceAndSpaceAndBackspaceStep) {
  const Bytes rings = viewed(k_rings);
  const Bytes greys = viewed(k_greys);
  ASSERT_NE(rings, greys);
  // The samples' folder is on no drive: it becomes D:.
  const auto run = luxo({"--display=headless", "--mount=C:@", "--snap-dir=@snaps",
                         "--keys=Snap Space Snap Space Snap Backspace Snap Backspace Snap Esc",
                         k_rings, k_greys});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_bytes(snap("0001.vram")), rings);
  EXPECT_EQ(read_bytes(snap("0002.vram")), greys);
  EXPECT_EQ(read_bytes(snap("0003.vram")), greys);  // no file after the last: a beep
  // The first line of a text snapshot gives the mode, the cursor and the count of beeps. The one
  // beep here belongs to the second Space, which had no file to go to.
  EXPECT_EQ(screen("0003.txt")[0], "mode=two-colour cursor=1,1 beeps=1");
  EXPECT_EQ(read_bytes(snap("0004.vram")), rings);
  EXPECT_EQ(read_bytes(snap("0005.vram")), rings);
  const auto list = screen("final.txt");
  // Esc has left the picture for the file list, so the last screen is in text mode. Searching
  // backwards from position 0 makes rfind a test for a prefix.
  EXPECT_EQ(list[0].rfind("mode=text", 0), 0u);
  EXPECT_EQ(list[4], "D:\\");
  EXPECT_NE(list[5].find("RINGS   .MAC"), std::string::npos) << list[5];
}

TEST_F(LuxoOpen, AFileOnAMountedDriveAndAFolder) {
  fs::create_directory(dir.path() / "pics");
  copy_sample(k_rings, "pics/summer holiday.mac");
  const Bytes rings = viewed(k_rings);

  // The mount makes the test's folder C:, so the picture is already on a drive and is listed under
  // C:\PICS instead of on a drive added for it. Its long name with a space appears in the list in
  // short form, SUMMER~1.MAC.
  const auto file = luxo({"--display=headless", "--mount=C:@", "--snap-dir=@snaps",
                          "--keys=Snap R Snap Enter", "@pics/summer holiday.mac"});
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(read_bytes(snap("0001.vram")), rings);
  EXPECT_EQ(read_bytes(snap("0002.vram")), rings);  // R reads it again
  auto list = screen("final.txt");
  EXPECT_EQ(list[4], "C:\\PICS");
  EXPECT_NE(list[5].find("SUMMER~1.MAC"), std::string::npos) << list[5];

  // Without this the checks of the second run could read the final.txt left by the first, which
  // shows the same folder.
  fs::remove_all(dir.path() / "snaps");
  const auto folder =
      luxo({"--display=headless", "--mount=C:@", "--snap-dir=@snaps", "--keys=", "@pics"});
  EXPECT_EQ(folder.status, 0) << folder.err;
  list = screen("final.txt");
  EXPECT_EQ(list[4], "C:\\PICS");
  EXPECT_EQ(list[2], "Enter filename (.MAC used if no extension):");
}

TEST_F(LuxoOpen, AFileThatCannotBeOpenedEndsBeforeAnyScreen) {
  test_support::write_text(at(".hidden.mac"), "x");
  struct Case {
    const char* file;
    const char* err;
  } const cases[] = {
      {"@nosuch.mac", "luxo: @nosuch.mac: no such file or directory\n"},
      {"@.hidden.mac", "luxo: @.hidden.mac: has no DOS name (a hidden name)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A good picture comes first, so one bad name is shown to stop the whole run. The test never
    // creates the snapshot folder, so the absence of final.txt shows that not even a closing
    // screen was written.
    const auto run = luxo({"--display=headless", "--snap-dir=@snaps", k_rings, c.file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(fs::exists(snap("final.txt")));
  }
}

}  // namespace
