// End-to-end runs of `vorn --convert` through the built program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "converter/batch.h"
#include "converter/conversion.h"
#include "converter/picture_writer.h"
#include "engine/export/picture_export.h"
#include "tests/converter/converter_rig.h"

namespace converter {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Runs the built program through the shell in a temporary folder and compares the files it writes
// with what the same conversion gives in-process. A test writes its inputs, calls vorn() and gets
// back the exit status, the lines of standard error and the standard output; expected() then
// produces the reference bytes from the same text, name and options. Arguments are put in single
// quotes, with a quote inside written as '\'', so the shell passes them on unchanged. The input
// and output streams are kept in a second folder, which lets tests count what a run leaves in the
// first.
std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

struct VornRun {
  int status = -1;
  std::vector<std::string> error_lines;
  std::string out;  // standard output
};

class VornConvertTest : public ::testing::Test {
 protected:
  // Runs vorn in the temporary folder with the given arguments.
  // Runs vorn in the temporary folder with the given arguments and standard
  // input.
  VornRun vorn(const std::vector<std::string>& args, const std::string& input = "") {
    // The cd makes the relative names in args resolve inside the temporary folder, and the &&
    // keeps the program from running elsewhere if it fails.
    std::string command = "cd " + quoted(dir().string()) + " && " + quoted(VORN_BINARY);
    for (const auto& a : args) command += " " + quoted(a);
    // This one lies in the folder under test, so it is removed again before the return; otherwise
    // it would count as a stray file.
    const fs::path err = dir() / "stderr.txt";
    const fs::path in_path = streams.path() / "stdin";
    const fs::path out = streams.path() / "stdout";
    test_support::write_text(in_path, input);
    // The shell opens these only after the cd, so the paths have to be absolute.
    command += " 2>" + quoted(err.string()) + " <" + quoted(in_path.string()) + " >" +
               quoted(out.string());
    VornRun run;
    const int raw = std::system(command.c_str());
    // system() returns a wait status, and the exit code in it counts only after a normal exit;
    // otherwise the -1 matches no status a test expects.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = test_support::read_text(out);
    std::ifstream in(err);
    for (std::string line; std::getline(in, line);) run.error_lines.push_back(line);
    fs::remove(err);
    return run;
  }

  // What the in-process conversion writes for the same input.
  Bytes expected(const std::string& text, const std::string& name, Sizing sizing = Sizing::normal,
                 int contrast = 1, Charset charset = Charset::bytes) {
    // Set on every call, because the state is kept between calls and an earlier step of the test
    // may have left other options in it.
    rig.st->sizing = sizing;
    rig.st->contrast = contrast;
    rig.st->charset = charset;
    auto bytes = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
    EXPECT_TRUE(convert_bytes(*rig.st, bytes, name).ok());
    return Bytes(picture_bytes(*rig.st).begin(), picture_bytes(*rig.st).end());
  }

  Bytes read(const std::string& name) { return testing::read_host_file(dir() / name); }
  void write(const std::string& name, const std::string& text) { rig.write_file(name, text); }
  const fs::path& dir() const { return rig.dir.path(); }

  testing::Rig rig;
  test_support::TempDir streams;
  const std::string art = "  /\\_/\\\r\n ( o.o )\r\n  > ^ <\r\n\tAVY\r\n";
};

TEST_F(VornConvertTest, WritesTheBytesOfTheInteractiveConversion) {
  write("cat.txt", art);
  const VornRun run = vorn({"--convert", "cat.txt", "cat.mac"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.error_lines.empty());  // no progress when stderr is no terminal
  EXPECT_EQ(read("cat.mac"), expected(art, "cat.txt"));

  const VornRun squeezed =
      vorn({"--convert", "--sizing=squeezed", "--contrast=4", "cat.txt", "sq.mac"});
  EXPECT_EQ(squeezed.status, 0);
  EXPECT_EQ(read("sq.mac"), expected(art, "cat.txt", Sizing::squeezed, 4));
}

// The black pixels of a converted picture in columns x to x + width - 1.
int ink_in_columns(const Bytes& file, int x, int width) {
  const Bytes rows = testing::decode_rows(file);
  int count = 0;
  for (std::size_t row = 0; row + 72 <= rows.size(); row += 72) {
    // The leftmost pixel is the top bit of its byte: column 10 is in byte 1, shifted right by 5.
    for (int c = x; c < x + width; ++c) count += (rows[row + c / 8] >> (7 - c % 8)) & 1;
  }
  return count;
}

// The leftmost picture column with ink, -1 for none.
int first_inked_column(const Bytes& file) {
  // Searching for the ink spares the tests from knowing where the converter places the text on the
  // page.
  for (int x = 0; x < 576; ++x) {
    if (ink_in_columns(file, x, 1) > 0) return x;
  }
  return -1;
}

TEST_F(VornConvertTest, Utf8BlocksAreDrawnAsBlocksOneColumnEach) {
  // Two lines of two full blocks, lines ended by a line feed alone.
  const std::string blocks = "\xE2\x96\x88\xE2\x96\x88\n\xE2\x96\x88\xE2\x96\x88\n";
  write("blocks.txt", blocks);
  const VornRun run = vorn({"--convert", "--charset=utf-8", "blocks.txt", "blocks.mac"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.error_lines.empty());  // nothing folded
  const Bytes picture = read("blocks.mac");
  // A full block is inked in all 8 cells, as "#" is.
  EXPECT_EQ(picture, expected("##\n##\n", "blocks.txt"));
  EXPECT_EQ(picture, expected(blocks, "blocks.txt", Sizing::normal, 1, Charset::utf8));
  // Each block's left pixel column is inked on every row of both lines:
  // 2 lines of 3 screen rows, each row twice in the picture.
  const int x = first_inked_column(picture);
  ASSERT_GE(x, 0);
  EXPECT_EQ(ink_in_columns(picture, x, 1), 12);
  // Normal sizing places a character every 4 pixels, so the second block begins at x + 4.
  EXPECT_EQ(ink_in_columns(picture, x + 4, 1), 12);
  EXPECT_EQ(ink_in_columns(picture, x + 8, 4), 0);  // two columns, not six

  // Without a charset the bytes are drawn, folded, as before.
  const VornRun bytes = vorn({"--convert", "blocks.txt", "bytes.mac"});
  EXPECT_EQ(bytes.status, 0);
  EXPECT_EQ(read("bytes.mac"), expected(blocks, "blocks.txt"));
  EXPECT_NE(read("bytes.mac"), picture);
  ASSERT_EQ(bytes.error_lines.size(), 1u);
  // Four characters of three bytes, E2 96 88, give the 12.
  EXPECT_NE(bytes.error_lines[0].find("folded 12 bytes"), std::string::npos);
}

TEST_F(VornConvertTest, CodePage437ShadesInkMoreCellsToTheFullBlock) {
  // Light, medium and dark shade and the full block.
  write("pc.txt", "\xB0\xB1\xB2\xDB\r\n");
  const VornRun run = vorn({"--convert", "--charset=CP437", "pc.txt", "pc.mac"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.error_lines.empty());
  const Bytes picture = read("pc.mac");
  EXPECT_EQ(picture, expected("\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88\r\n", "pc.txt",
                              Sizing::normal, 1, Charset::utf8));
  // At contrast 1 the cells draw 2, 3, 5 and 7 pixels of a 3 x 3 block
  // (the right cell of row 4 draws from contrast 2), each row twice.
  const int x = first_inked_column(picture);
  ASSERT_GE(x, 0);
  // The 4 columns are a block's 3 pixels and the gap after it. Light shade inks 2 pixels, doubled
  // by the repeated rows to 4; the full block's 7 give 14.
  EXPECT_EQ(ink_in_columns(picture, x, 4), 4);
  EXPECT_EQ(ink_in_columns(picture, x + 4, 4), 6);
  EXPECT_EQ(ink_in_columns(picture, x + 8, 4), 10);
  EXPECT_EQ(ink_in_columns(picture, x + 12, 4), 14);

  // The bytes as today: "0", "1", "2" and "[" after folding.
  EXPECT_EQ(vorn({"--convert", "pc.txt", "old.mac"}).status, 0);
  // Folding drops the top bit: 0xB0 becomes 0x30, the digit 0, and 0xDB becomes 0x5B, the bracket.
  EXPECT_EQ(read("old.mac"), expected("012[\r\n", "pc.txt"));
}

TEST_F(VornConvertTest, SeveralPairsAndAnOutputFolder) {
  write("a.txt", art);
  write("b.txt", "#\n##\n###\n");
  EXPECT_EQ(vorn({"--convert", "a.txt", "a.mac", "b.txt", "b.mac"}).status, 0);
  EXPECT_EQ(read("a.mac"), expected(art, "a.txt"));
  EXPECT_EQ(read("b.mac"), expected("#\n##\n###\n", "b.txt"));

  fs::create_directory(dir() / "out");
  EXPECT_EQ(vorn({"--convert", "--out-dir=out", "a.txt", "b.txt"}).status, 0);
  // With an output folder the names are all inputs, and the output takes the input's base name
  // with its extension replaced by .MAC.
  EXPECT_EQ(read("out/a.MAC"), expected(art, "a.txt"));
  EXPECT_EQ(read("out/b.MAC"), expected("#\n##\n###\n", "b.txt"));
}

TEST_F(VornConvertTest, HeaderNamesTheInputAsGivenOrByItsBaseName) {
  // With the folder the name would be 60 + 1 + 7 = 68 characters, more than the 63 that fit the
  // header's name field, so the base name must be used.
  const std::string deep = std::string(60, 'd');
  fs::create_directory(dir() / deep);
  write(deep + "/cat.txt", art);
  ASSERT_EQ(vorn({"--convert", deep + "/cat.txt", "long.mac"}).status, 0);
  const Bytes file = read("long.mac");
  ASSERT_GT(file.size(), 10u);
  // Byte 1 holds the length of the name, and the name itself starts at byte 2.
  EXPECT_EQ(file[1], 7);
  EXPECT_EQ(std::string(file.begin() + 2, file.begin() + 9), "cat.txt");
  EXPECT_EQ(file, expected(art, "cat.txt"));
}

TEST_F(VornConvertTest, RefusalsAreOneLineAndLeaveNoFile) {
  write("cat.txt", art);
  write("old.mac", "old");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* output;  // must not appear (or stay "old")
    // 1 for trouble with a file, 2 for a command line that is refused as written.
    int status;
  };
  const Case cases[] = {
      {"missing IN", {"--convert", "nosuch.txt", "n.mac"}, "n.mac", 1},
      {"existing OUT", {"--convert", "cat.txt", "old.mac"}, "old.mac", 1},
      {"bad contrast", {"--convert", "--contrast=7", "cat.txt", "c.mac"}, "c.mac", 2},
      {"unknown sizing", {"--convert", "--sizing=tiny", "cat.txt", "s.mac"}, "s.mac", 2},
      {"unknown charset", {"--convert", "--charset=latin1", "cat.txt", "l.mac"}, "l.mac", 2},
      {"charset without convert", {"--charset=utf-8", "cat.txt", "u.mac"}, "u.mac", 2},
      {"IN without OUT", {"--convert", "cat.txt"}, "cat.MAC", 2},
      {"sizing without convert", {"--sizing=normal", "cat.txt", "x.mac"}, "x.mac", 2},
      {"a text OUT", {"--convert", "--force", "cat.txt", "cat.txt"}, "", 2},
      {"another text file as OUT",
       {"--convert", "--force", "cat.txt", "old.mac", "cat.txt", "b.txt"},
       "old.mac",
       2},
      {"missing output folder", {"--convert", "cat.txt", "nodir/c.mac"}, "nodir/c.mac", 1},
      // The menu does not start on a charset switch that names no charset.
      {"charset switch naming none", {"--display=headless", "--keys=", "/charset=latin1"}, "", 2},
      {"empty charset switch", {"--display=headless", "--keys=", "/CHARSET="}, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VornRun run = vorn(c.args);
    EXPECT_EQ(run.status, c.status);
    ASSERT_EQ(run.error_lines.size(), 1u);
    EXPECT_EQ(run.error_lines[0].rfind("vorn: ", 0), 0u) << run.error_lines[0];
    const std::string out = c.output;
    if (out == "old.mac") {
      EXPECT_EQ(read("old.mac"), Bytes({'o', 'l', 'd'}));
    } else if (!out.empty()) {
      EXPECT_FALSE(fs::exists(dir() / out));
    }
  }
  // Two cases name a text file as output with --force, which must not cost the input its contents.
  EXPECT_EQ(read("cat.txt"), Bytes(art.begin(), art.end()));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir())) left.push_back(entry.path().filename());
  // Only cat.txt and old.mac, the two files written at the top.
  EXPECT_EQ(left.size(), 2u) << "stray files in the folder";
}

TEST_F(VornConvertTest, AFileOverTheLimitIsRefusedInEitherWayOfReading) {
  // Sparse: no disk is spent on it.
  std::ofstream(dir() / "big.txt").close();
  // One byte past the limit, so a comparison that is off by one would show.
  fs::resize_file(dir() / "big.txt", k_max_batch_input_bytes + 1);
  // Once with the raw bytes and once with a charset to decode; neither way may go past the size
  // check.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--charset=utf-8"}}) {
    std::vector<std::string> args = {"--convert"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"big.txt", "big.mac"});
    const VornRun run = vorn(args);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.error_lines.size(), 1u);
    EXPECT_EQ(run.error_lines[0], "vorn: big.txt: too large (more than 64 MB)");
    EXPECT_FALSE(fs::exists(dir() / "big.mac"));
  }
}

TEST_F(VornConvertTest, ForceReplacesAndOtherPairsGoOn) {
  write("cat.txt", art);
  write("old.mac", "old");
  // The first pair fails, and the second has to be converted all the same; the exit status still
  // reports the failure.
  const VornRun run = vorn({"--convert", "nosuch.txt", "n.mac", "cat.txt", "c.mac"});
  EXPECT_EQ(run.status, 1);
  // The failure, then the count.
  ASSERT_EQ(run.error_lines.size(), 2u);
  EXPECT_EQ(run.error_lines[1], "vorn: 1 of 2 converted, 1 failed");
  EXPECT_EQ(read("c.mac"), expected(art, "cat.txt"));

  EXPECT_EQ(vorn({"--convert", "--force", "cat.txt", "old.mac"}).status, 0);
  EXPECT_EQ(read("old.mac"), expected(art, "cat.txt"));
}

TEST_F(VornConvertTest, TheSameOutputTwiceIsRefused) {
  write("a.txt", art);
  fs::create_directory(dir() / "x");
  // Both inputs map to out/a.MAC. Their contents differ, so the last check can tell which of them
  // was written.
  write("x/a.txt", "#\r\n");
  fs::create_directory(dir() / "out");
  // --force permits replacing older files, but it must not let the second input overwrite the
  // first one's output in the same run.
  const VornRun run = vorn({"--convert", "--force", "--out-dir=out", "a.txt", "x/a.txt"});
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.error_lines.size(), 2u);
  EXPECT_EQ(run.error_lines[1], "vorn: 1 of 2 converted, 1 failed");
  EXPECT_EQ(read("out/a.MAC"), expected(art, "a.txt"));
}

TEST_F(VornConvertTest, AnOutputThatIsAnInputIsRefusedWhateverItsSpelling) {
  write("art.mac", art);  // printer art under a picture's name
  fs::create_directory(dir() / "sub");
  fs::create_symlink("../art.mac", dir() / "sub/link.mac");
  // A hard link is a second name with nothing to resolve, so comparing normalized paths would miss
  // it; the identity of the file has to be compared.
  fs::create_hard_link(dir() / "art.mac", dir() / "hard.mac");
  write("b.txt", "#\r\n");
  // Upper case, because --out-dir=. derives X.MAC from this input, which is then its own output.
  write("X.MAC", art);
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  // --force is given in each case so that the refusal comes from the identity of the files and not
  // from the output already existing.
  const Case cases[] = {
      {"through ./", {"--convert", "--force", "art.mac", "./art.mac"}},
      {"through ..", {"--convert", "--force", "art.mac", "sub/../art.mac"}},
      {"through a symbolic link", {"--convert", "--force", "art.mac", "sub/link.mac"}},
      {"through a hard link", {"--convert", "--force", "art.mac", "hard.mac"}},
      {"the input of another pair",
       {"--convert", "--force", "b.txt", "art.mac", "art.mac", "x.mac"}},
      {"in the output folder", {"--convert", "--force", "--out-dir=.", "X.MAC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VornRun run = vorn(c.args);
    EXPECT_EQ(run.status, 1);
    // The count is left open, because a case with two pairs can report more than the refusal.
    ASSERT_FALSE(run.error_lines.empty());
    EXPECT_NE(run.error_lines[0].find("is the same file as the input"), std::string::npos)
        << run.error_lines[0];
    EXPECT_EQ(read("art.mac"), Bytes(art.begin(), art.end()));
    EXPECT_EQ(read("X.MAC"), Bytes(art.begin(), art.end()));
  }
}

TEST_F(VornConvertTest, OutputNamesChooseTheFormat) {
  write("cat.txt", art);
  const Bytes picture = expected(art, "cat.txt");
  const auto exported = [&](picture_export::PictureFormat format) {
    auto bytes = picture_export::export_picture(picture, format);
    EXPECT_TRUE(bytes.ok());
    // A failed export gives empty bytes, so the case fails in its comparison instead of reading a
    // missing result.
    return bytes.ok() ? Bytes(bytes->begin(), bytes->end()) : Bytes{};
  };
  struct Case {
    const char* out;
    // Differs from out only where the name has no extension and .MAC is added; otherwise the given
    // spelling is kept.
    const char* written;
    Bytes bytes;
  };
  const Case cases[] = {
      {"plain", "plain.MAC", picture},
      {"cat.Mac", "cat.Mac", picture},
      {"cat.png", "cat.png", exported(picture_export::PictureFormat::png)},
      {"cat.PBM", "cat.PBM", exported(picture_export::PictureFormat::pbm)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const VornRun run = vorn({"--convert", "cat.txt", c.out});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.error_lines.empty());
    EXPECT_EQ(read(c.written), c.bytes);
  }
  // An unknown extension is refused as a wrong command line, with status 2, rather than written as
  // a .MAC picture.
  const VornRun refused = vorn({"--convert", "cat.txt", "cat.gif"});
  EXPECT_EQ(refused.status, 2);
  ASSERT_EQ(refused.error_lines.size(), 1u);
  EXPECT_EQ(refused.error_lines[0],
            "vorn: cat.gif: OUT must name a picture file (.MAC, .png or .pbm)");
}

TEST_F(VornConvertTest, ContrastByTheMenuNames) {
  write("cat.txt", art);
  // The index is the contrast value, so the order must stay; the mixed spellings show that case is
  // ignored.
  const char* const names[] = {"soft", "Normal", "ENHANCED", "crispy", "SoLaRiZeD"};
  for (int contrast = 0; contrast < 5; ++contrast) {
    SCOPED_TRACE(names[contrast]);
    const std::string out = "c" + std::to_string(contrast) + ".mac";
    EXPECT_EQ(
        vorn({"--convert", std::string("--contrast=") + names[contrast], "cat.txt", out}).status,
        0);
    EXPECT_EQ(read(out), expected(art, "cat.txt", Sizing::normal, contrast));
  }
}

TEST_F(VornConvertTest, AMissingOutputFolderIsCreated) {
  write("cat.txt", art);
  // A folder given by --out-dir is created with its parents, whereas the folder of a plainly named
  // OUT is not, as the refusal of nodir/c.mac shows.
  EXPECT_EQ(vorn({"--convert", "--out-dir=new/deeper", "cat.txt"}).status, 0);
  EXPECT_EQ(read("new/deeper/cat.MAC"), expected(art, "cat.txt"));

  write("file", "x");
  // Here file is a regular file, so no folder can be made below it; that is a failure on the disk,
  // status 1, not a wrong command line.
  const VornRun blocked = vorn({"--convert", "--out-dir=file/sub", "cat.txt"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.error_lines.size(), 1u);
}

TEST_F(VornConvertTest, StandardInputAndOutput) {
  write("cat.txt", art);
  const Bytes picture = expected(art, "cat.txt");
  // The same art under the name used for standard input; it differs from picture in the name
  // stored in the header.
  const Bytes piped = expected(art, "STDIN");

  const VornRun in = vorn({"--convert", "-", "in.mac"}, art);
  EXPECT_EQ(in.status, 0);
  EXPECT_EQ(read("in.mac"), piped);  // the header names "STDIN"

  const VornRun out = vorn({"--convert", "cat.txt", "-"});
  EXPECT_EQ(out.status, 0);
  // Nothing but the picture may reach standard output, or these bytes would not match.
  EXPECT_EQ(Bytes(out.out.begin(), out.out.end()), picture);

  const VornRun both = vorn({"--convert", "-", "-"}, art);
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(Bytes(both.out.begin(), both.out.end()), piped);

  const VornRun in_dir = vorn({"--convert", "--out-dir=o", "-"}, art);
  EXPECT_EQ(in_dir.status, 0);
  EXPECT_EQ(read("o/STDIN.MAC"), piped);
  EXPECT_FALSE(fs::exists(dir() / "-"));  // never a file of that name

  // Standard input can be read only once and two pictures cannot share standard output, so naming
  // either twice is refused. With --out-dir a dash stands for an input, hence the third case.
  for (const auto& twice :
       std::vector<std::vector<std::string>>{{"--convert", "-", "a.mac", "-", "b.mac"},
                                             {"--convert", "cat.txt", "-", "cat.txt", "-"},
                                             {"--convert", "--out-dir=o", "-", "-"}}) {
    const VornRun refused = vorn(twice, art);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.error_lines.size(), 1u);
    EXPECT_TRUE(refused.out.empty());
  }
  // The refusal comes before any pair is converted, so the first pair leaves no file either.
  EXPECT_FALSE(fs::exists(dir() / "a.mac"));
}

TEST_F(VornConvertTest, WarnsAboutWhatThePictureLeavesOut) {
  const std::string wide_line = std::string(150, 'x') + "\r\n";
  std::string tall;
  // The picture's 720 rows hold 120 lines of 6 rows in normal sizing, 3 screen rows drawn twice,
  // so 130 lines leave out 10. Squeezed lines take 4 rows, and 180 would fit.
  for (int i = 1; i <= 130; ++i) tall += std::to_string(i) + "\r\n";
  std::string squeezed_wide = std::string(200, 'y') + "\r\n";
  // More high bytes than a byte counts, ending off a word of eight.
  std::string mostly_high;
  // 16 x 130 + 1 = 2081 high bytes. The text is 16 x 132 + 1 = 2113 bytes, which is 264 words of 8
  // and one byte more.
  for (int i = 0; i < 16; ++i) mostly_high += std::string(130, '\xe9') + "\r\n";
  mostly_high += '\xff';
  std::string tall_and_wide;
  // Each line is 151 columns, as the three bytes at its end are one character. That character is
  // cut off at the right and 5 of the lines are not drawn, yet the count stays 125.
  for (int i = 0; i < 125; ++i) tall_and_wide += std::string(150, 'x') + "\xe4\xb8\xad\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> options;
    // The complete lines of standard error, in order; empty when there must be none.
    std::vector<std::string> warnings;
  };
  // A picture is 576 / 4 = 144 columns wide in normal sizing. With 150 the 6 extra are split 3 and
  // 3. With 145 the excess of 4 pixels is split 2 and 2, which cuts into a column on either side,
  // so 1 and 1 are reported. In the overlong and surrogate case the bytes are counted singly: 2 +
  // 3 + 2 + 3 + 4 = 14. The case after the end-of-file mark has two whole characters and a stray
  // byte, which makes 3.
  const Case cases[] = {
      {"fits", art, {}, {}},
      {"144 columns fit", std::string(144, 'x') + "\r\n", {}, {}},
      {"too wide",
       wide_line,
       {},
       {"vorn: in.txt: warning: cut 3 columns on the left and 3 on the right (the line is 150 "
        "columns wide)"}},
      {"one column too many",
       std::string(145, 'x') + "\r\n",
       {},
       {"vorn: in.txt: warning: cut 1 column on the left and 1 on the right (the line is 145 "
        "columns wide)"}},
      {"squeezed holds 150 columns", wide_line, {"--sizing=squeezed"}, {}},
      {"too wide when squeezed",
       squeezed_wide,
       {"--sizing=squeezed"},
       {"vorn: in.txt: warning: cut 5 columns on the left and 4 on the right (the line is 200 "
        "columns wide)"}},
      {"too tall",
       tall,
       {},
       {"vorn: in.txt: warning: left out 10 lines from line 121 (a picture holds 120 lines)"}},
      {"squeezed holds 130 lines", tall, {"--sizing=squeezed"}, {}},
      {"high bytes",
       "caf\xc3\xa9 \x80\r\n",
       {},
       {"vorn: in.txt: warning: folded 3 bytes of 128 or more to seven bits"}},
      {"high bytes in UTF-8",
       "caf\xc3\xa9 \x80\r\n",
       {"--charset=utf-8"},
       {"vorn: in.txt: warning: drew 1 character without a shape as \"?\" (utf-8)"}},
      {"a character without a shape",
       "\xe4\xb8\xad?\xe2\x96\x88\r\n",
       {"--charset=utf-8"},
       {"vorn: in.txt: warning: drew 1 character without a shape as \"?\" (utf-8)"}},
      {"overlong forms and encoded surrogates",
       "\xc0\xaf \xe0\x80\xaf \xc1\x81 \xed\xa0\x80 \xf4\x90\x80\x80\r\n",
       {"--charset=utf-8"},
       {"vorn: in.txt: warning: drew 14 characters without a shape as \"?\" (utf-8)"}},
      {"counted in lines left out and columns cut as well",
       tall_and_wide,
       {"--charset=utf-8"},
       {"vorn: in.txt: warning: left out 5 lines from line 121 (a picture holds 120 lines)",
        "vorn: in.txt: warning: cut 4 columns on the left and 4 on the right (the line is 151 "
        "columns wide)",
        "vorn: in.txt: warning: drew 125 characters without a shape as \"?\" (utf-8)"}},
      // Text that no line of the picture holds still counts: dropped with
      // a line feed that begins a block, and after the end-of-file mark.
      {"counted in text a line feed drops",
       "ab\r\n" + std::string(120, 'x') + "\xe4\xb8\xad\x80\ntail\r\n",
       {"--charset=utf-8"},
       {"vorn: in.txt: warning: drew 2 characters without a shape as \"?\" (utf-8)"}},
      {"counted after the end-of-file mark",
       "abc\r\n\x1a\x1a\xe4\xb8\xad\xf0\x9f\x98\x80\x80",
       {"--charset=utf-8"},
       {"vorn: in.txt: warning: drew 3 characters without a shape as \"?\" (utf-8)"}},
      {"every byte has a shape in code page 437", "caf\x82 \x80\xdb\r\n", {"--charset=cp437"}, {}},
      {"many high bytes",
       mostly_high,
       {},
       {"vorn: in.txt: warning: folded 2081 bytes of 128 or more to seven bits"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("in.txt", c.text);
    std::vector<std::string> args = {"--convert"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // A new name for each case, because an existing output is refused without --force; in.txt is
    // simply rewritten.
    const std::string out = "w" + std::to_string(n++) + ".mac";
    args.insert(args.end(), {"in.txt", out});
    const VornRun run = vorn(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error_lines, c.warnings);
    EXPECT_TRUE(fs::exists(dir() / out));
  }
}

TEST_F(VornConvertTest, ManyFilesInParallelGiveWhatOneAtATimeGives) {
  std::vector<std::string> args = {"--convert", "--out-dir=out", "--sizing=squeezed"};
  std::vector<std::string> texts;
  for (int i = 0; i < 40; ++i) {
    std::string text;
    // The last file has 5 + 39 x 4 = 161 lines, too many for the 120 of normal sizing but within
    // the squeezed page, and lines stay under 90 columns, so no warning is due. Lengths start at
    // 0, which puts blank lines in too.
    for (int line = 0; line < 5 + i * 4; ++line)
      text +=
          std::string(static_cast<std::size_t>((line * 7 + i) % 90), "#/o\\"[line % 4]) + "\r\n";
    texts.push_back(text);
    write("t" + std::to_string(i) + ".txt", text);
    args.push_back("t" + std::to_string(i) + ".txt");
  }
  const VornRun run = vorn(args);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.error_lines.empty());
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const std::string name = "t" + std::to_string(i);
    // Each text differs from the others, so an output written under the wrong name would not
    // match.
    EXPECT_EQ(read("out/" + name + ".MAC"), expected(texts[i], name + ".txt", Sizing::squeezed));
  }
}

TEST_F(VornConvertTest, AnOutputReadByALaterPairIsWrittenFirst) {
  write("a.txt", art);
  // b.mac is written by the first pair and read by the second, so the two cannot run in parallel.
  // It does not exist at the start, unlike art.mac in the refused case of an input of another
  // pair.
  const VornRun run = vorn({"--convert", "a.txt", "b.mac", "b.mac", "c.mac"});
  EXPECT_EQ(run.status, 0);
  const Bytes b = read("b.mac");
  EXPECT_EQ(b, expected(art, "a.txt"));
  // The picture's own bytes are converted as text, and the header names b.mac.
  EXPECT_EQ(read("c.mac"), expected(std::string(b.begin(), b.end()), "b.mac"));
}

// `vorn FILE.TXT`: the menu starts in the file's folder with the file
// chosen in F2, so that F3 alone converts it.
TEST_F(VornConvertTest, AFileOnTheCommandLineIsChosenInF2) {
  fs::create_directory(dir() / "art");
  write("art/cat.txt", art);
  // Snap records the menu before a key changes it. F3 then converts without F2 being opened, and
  // the typed name becomes the output.
  const VornRun run = vorn({"--display=headless", "--snap-dir=snaps",
                            "--keys=Snap F3 \"CAT.MAC\" Enter Enter", "art/cat.txt"});
  EXPECT_EQ(run.status, 0);
  const auto menu = test_support::snapshot_lines(dir() / "snaps/0001.txt");
  ASSERT_GT(menu.size(), 9u);
  EXPECT_NE(menu[3].find("\\ART\\*.*"), std::string::npos) << menu[3];
  EXPECT_NE(menu[3].find("CAT.TXT"), std::string::npos) << menu[3];
  // rfind with position 0 tests for a prefix: the row must begin with the folder.
  EXPECT_EQ(menu[8].rfind("C:\\ART", 0), 0u) << menu[8];
  // The header has the name in upper case, as the menu shows it, although the file is cat.txt.
  EXPECT_EQ(read("art/CAT.MAC"), expected(art, "CAT.TXT"));

  // Without a file the menu starts as always.
  fs::remove_all(dir() / "snaps");
  // The old snapshots are gone, so 0001.txt can only come from this run.
  EXPECT_EQ(vorn({"--display=headless", "--snap-dir=snaps", "--keys=Snap"}).status, 0);
  const auto plain = test_support::snapshot_lines(dir() / "snaps/0001.txt");
  EXPECT_NE(plain[3].find("NONE.PIC"), std::string::npos) << plain[3];
}

}  // namespace
}  // namespace converter
