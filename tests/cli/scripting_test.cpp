// The headless scripting end to end, through the small probe program.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "engine/format/png_writer.h"
#include "support/process.h"

namespace {

using test_support::read_bytes;
using test_support::run_program;
using test_support::snapshot_lines;
using test_support::TempDir;

// Keeps the snapshot folder together with the result, so a test can still read the files after the
// program has ended.
struct ProbeRun {
  test_support::RunResult result;
  TempDir snaps;
  std::filesystem::path snap(const std::string& name, const std::string& ext = ".txt") const {
    return snaps.path() / (name + ext);
  }
  // The header and the 25 rows of a text-screen snapshot; a missing or short
  // one fails the test and reads as empty lines.
  std::vector<std::string> text(const std::string& name) const {
    auto lines = snapshot_lines(snap(name));
    // One header line plus 25 screen rows. With the header at index 0, the index of a line is also
    // its screen row, counted from 1.
    if (lines.size() != 26) {
      // ADD_FAILURE, because the ASSERT macros return without a value and cannot be used here. The
      // resize then lets callers index any row up to 25 without running past the end.
      ADD_FAILURE() << "snapshot \"" << name << "\" has " << lines.size() << " lines, not 26";
      lines.resize(26);
    }
    return lines;
  }
};

// Runs the probe headless on a key script and waits for it to end. The exit status is not checked
// here: 3 means Esc ended the loop, 0 that the script ran out first, and each test compares what
// it expects.
std::unique_ptr<ProbeRun> run_probe(const std::string& keys, std::vector<std::string> extra = {}) {
  auto run = std::make_unique<ProbeRun>();
  std::vector<std::string> args = {"--display=headless", "--keys=" + keys,
                                   "--snap-dir=" + run->snaps.str()};
  args.insert(args.end(), extra.begin(), extra.end());
  run->result = run_program(PROBE_BINARY, args);
  return run;
}

// Plain Snap tokens are numbered in the order they are taken.
TEST(Scripting, TypesALineAndSnapsWhenTheProgramWaits) {
  auto run = run_probe("\"bob\" Enter Snap x Snap Esc");
  EXPECT_EQ(run->result.status, 3) << run->result.err;  // the program ended by itself
  auto first = run->text("0001");
  // Three lines have been printed and ended, so the cursor waits at row 4, column 1.
  EXPECT_EQ(first[0], "mode=text cursor=4,1 beeps=0");
  EXPECT_EQ(first[1], "Probe ready");
  EXPECT_EQ(first[2], "Name: bob");
  EXPECT_EQ(first[3], "Hello, bob");
  EXPECT_EQ(run->text("0002")[4], "<x>");
  EXPECT_FALSE(std::filesystem::exists(run->snap("0003")));
  // "Bye" is printed after Esc without a new line before it, so it follows the echo of x on the
  // same row.
  EXPECT_EQ(run->text("final")[4], "<x>Bye");
  EXPECT_EQ(read_bytes(run->snap("0001", ".vram")).size(), 16384u);
}

// A named snapshot is taken at the same wait as a numbered one next to it,
// and takes no number: the numbered ones count on as if it were not there.
TEST(Scripting, NamedSnapshotsBesideNumberedOnes) {
  auto run = run_probe("\"bob\" Enter Snap:hello Snap x Snap:after-x Snap Esc");
  EXPECT_EQ(run->result.status, 3) << run->result.err;
  for (const char* ext : {".txt", ".vram", ".png"}) {
    SCOPED_TRACE(ext);
    EXPECT_TRUE(std::filesystem::exists(run->snap("hello", ext)));
    EXPECT_EQ(read_bytes(run->snap("hello", ext)), read_bytes(run->snap("0001", ext)));
    EXPECT_EQ(read_bytes(run->snap("after-x", ext)), read_bytes(run->snap("0002", ext)));
  }
  const auto hello = run->text("hello");
  EXPECT_EQ(hello[3], "Hello, bob");
  // The snapshot comes before x is typed, so row 4 must still be empty.
  EXPECT_EQ(hello[4], "");
  EXPECT_EQ(run->text("after-x")[4], "<x>");
  // Four snapshots are taken but only two are plain. If the named ones used up numbers, 0003 would
  // exist.
  EXPECT_FALSE(std::filesystem::exists(run->snap("0003")));
}

TEST(Scripting, EndsWithStatusZeroWhenTheScriptIsUsedUp) {
  // No Esc here: the loop stops because the platform reports the end, and the probe returns
  // through finish(0) without printing "Bye".
  auto run = run_probe("\"al\" Enter q");
  EXPECT_EQ(run->result.status, 0);
  auto last = run->text("final");
  EXPECT_EQ(last[3], "Hello, al");
  EXPECT_EQ(last[4], "<q>");
}

TEST(Scripting, ADelayAtTheEndOfTheScriptDoesNotHang) {
  auto run = run_probe("Enter x Delay:100");
  EXPECT_EQ(run->result.status, 0);
  EXPECT_EQ(run->text("final")[4], "<x>");
}

TEST(Scripting, KeyNamesAnyCaseAndQuotedEscapes) {
  // After the C++ escapes the script reads "a\"b\\", and its own escapes turn that into the text
  // a"b\. The key names are in mixed case, while the probe prints them back in one fixed spelling.
  auto run = run_probe("\"a\\\"b\\\\\" enter F1 ctrl-home ALT-D pgdn Esc");
  EXPECT_EQ(run->result.status, 3);
  auto last = run->text("final");
  EXPECT_EQ(last[2], "Name: a\"b\\");
  EXPECT_EQ(last[4], "<F1><Ctrl-Home><Alt-D><PgDn>Bye");
}

TEST(Scripting, BackspaceErasesAndSecretsAreMasked) {
  // Two Backspaces cut abc to a. The s key then starts the masked read: four stars appear on
  // screen, yet the probe still receives all 4 characters.
  auto run = run_probe("\"abc\" Backspace Backspace Enter s \"KZWD\" Enter Esc");
  auto last = run->text("final");
  EXPECT_EQ(last[2], "Name: a");
  EXPECT_EQ(last[4], "Code: ****");
  EXPECT_EQ(last[5], "Got 4");
}

TEST(Scripting, DelayedTrapKeyArrivesWhileTheProgramIsBusy) {
  // The w key starts a loop of 20,000 video calls that never polls the keyboard, and the delay of
  // 5000 steps lets F9 fall inside it. "[F9]" standing before "busy done" shows that the trap ran
  // during the loop and not after it.
  auto run = run_probe("Enter w Delay:5000 F9 Snap:busy Esc");
  EXPECT_EQ(run->text("busy")[4], "[F9]busy done, traps 1");
}

TEST(Scripting, BeepsAndGraphicsScreensInSnapshots) {
  auto run = run_probe("Enter b b g Snap:two f Snap:four t Esc");
  auto two = snapshot_lines(run->snap("two"));
  ASSERT_FALSE(two.empty());
  // The cursor was put at 2,3 and "two" moved it three columns on, to 6.
  EXPECT_EQ(two[0], "mode=two-colour cursor=2,6 beeps=2");
  // A graphics snapshot has only the header line, so text(), which insists on 26 lines, cannot be
  // used for it.
  EXPECT_EQ(two.size(), 1u);
  auto vram = read_bytes(run->snap("two", ".vram"));
  ASSERT_EQ(vram.size(), 16384u);
  for (int i = 0; i < 80; ++i) EXPECT_EQ(vram[80 * 50 + i], 0xFF) << i;  // line 100
  auto four = snapshot_lines(run->snap("four"));
  ASSERT_FALSE(four.empty());
  EXPECT_EQ(four[0].substr(0, 16), "mode=four-colour");
  auto png = read_bytes(run->snap("four", ".png"));
  ASSERT_GT(png.size(), 24u);
  // A PNG stores its width as four bytes, highest first, at offset 16: after the 8-byte signature
  // and the length and type of the first chunk.
  const int width = (png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19];
  EXPECT_EQ(width, 320);
}

// The snapshot pictures show the video memory: on the two-colour screen
// each bit is a white or a black pixel; on the four-colour screen each
// 2-bit value always has the same colour, and different values differ.
TEST(Scripting, SnapshotPicturesShowTheVideoMemory) {
  auto run = run_probe("Enter g Snap:two f Snap:four t Esc");
  for (const char* name : {"two", "four"}) {
    SCOPED_TRACE(name);
    const bool four = std::string(name) == "four";
    const auto vram = read_bytes(run->snap(name, ".vram"));
    const auto image = format::decode_png_rgb(read_bytes(run->snap(name, ".png")));
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, four ? 320 : 640);
    ASSERT_EQ(image->height, 200);
    std::map<int, uint32_t> colour_of;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < image->width; ++x) {
        // Odd lines start at 8192. On the four-colour screen x=5, y=3 is byte 8192 + 80 + 1 =
        // 8273, and the shift 6 - 2*1 = 4 picks its second pair of bits, as the leftmost pixel is
        // in the highest bits.
        const uint8_t byte = vram[(y & 1) * 8192 + 80 * (y >> 1) + (four ? x / 4 : x / 8)];
        const int value = four ? (byte >> (6 - 2 * (x % 4))) & 3 : (byte >> (7 - x % 8)) & 1;
        const uint8_t* p = image->samples.data() + 3 * (y * image->width + x);
        const uint32_t rgb = p[0] << 16 | p[1] << 8 | p[2];
        if (!four) {
          ASSERT_EQ(rgb, value ? 0xFFFFFFu : 0u) << x << "," << y;
        }
        // emplace keeps an entry that is already there, so each pixel is compared with the first
        // colour seen for its value.
        const auto [at, added] = colour_of.emplace(value, rgb);
        ASSERT_EQ(at->second, rgb) << x << "," << y;
      }
    std::set<uint32_t> distinct;
    for (const auto& [value, rgb] : colour_of) distinct.insert(rgb);
    // The set would be smaller than the map if two values shared a colour.
    EXPECT_EQ(distinct.size(), colour_of.size());
    // Without this a blank screen would pass, having one value and one colour.
    EXPECT_GE(colour_of.size(), 2u);
  }
}

TEST(Scripting, BadInputIsAOneLineErrorWithStatusTwo) {
  TempDir dir;
  // A plain file, so that the snapshot folder "file/sub" below cannot be made.
  test_support::write_text(dir.path() / "file", "x");
  // Each message is only a part of the expected error text. The two huge delays differ: the first
  // is the largest 64-bit number, the second no longer fits in 64 bits.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--keys=Enter Fx"}, "token 2 \"Fx\" is not a key"},
      {{"--keys=\"open"}, "has no closing quote"},
      {{"--keys=Delay:x"}, "needs a whole number"},
      {{"--keys=Snap:final"}, "token 1 \"Snap:final\" uses the name of the final snapshot"},
      {{"--keys=Snap:a Snap:a"}, "token 2 \"Snap:a\" repeats the snapshot name a"},
      {{"--keys=Delay:-5"}, "needs a whole number"},
      {{"--keys=Enter Delay:18446744073709551615 Enter"},
       "token 2 \"Delay:18446744073709551615\" is too long (at most 100000000 steps)"},
      {{"--keys=Delay:99999999999999999999999"}, "is too long"},
      // An overlong "/" is no character, in a text or alone.
      {{"--keys=Enter \"a\xC0\xAF\""},
       "token 2 \"a\\xc0\\xaf\" holds a character that cannot be typed"},
      {{"--keys=\xE0\x80\xAF"}, "token 1 \"\\xe0\\x80\\xaf\" is not a key"},
      // The rest of the script after an open quote: control bytes escaped,
      // cut short.
      {{"--keys=x \"open\nEnter\x1b[2J Snap Snap Snap Snap Snap Snap Snap Snap"},
       "token 2 \"\"open\\x0aEnter\\x1b[2J Snap Snap Snap Sna...\" has no closing quote"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--display=paper"}, "unknown display"},
      {{"--snap-dir=" + (dir.path() / "file" / "sub").string()}, "snapshot folder"},
      {{"--mount=C:" + (dir.path() / "missing").string()}, "no such folder"},
      {{"--mount=1:" + dir.str()}, "bad --mount"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto result = run_program(PROBE_BINARY, c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // One newline and no escape byte, even for the script that contains both: they must reach the
    // terminal only in escaped form.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\x1b'), 0);
    EXPECT_LT(result.err.size(), 120u) << result.err;
  }
}

// Links planted in the snapshot folder are replaced by the snapshot files,
// never written through: what they point at stays as it was.
TEST(Scripting, SnapshotsReplaceLinksInsteadOfWritingThroughThem) {
  TempDir outside;
  TempDir snaps;
  // The run itself writes final.txt and 0001.png, so those links stand exactly where its output
  // goes.
  const char* names[] = {"final.txt", "0001.png", ".write-test"};
  for (const char* name : names) {
    test_support::write_text(outside.path() / name, "keep me");
    std::filesystem::create_symlink(outside.path() / name, snaps.path() / name);
  }
  auto result = run_program(
      PROBE_BINARY,
      {"--display=headless", "--keys=\"bob\" Enter Snap x Snap Esc", "--snap-dir=" + snaps.str()});
  EXPECT_EQ(result.status, 3) << result.err;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(test_support::read_text(outside.path() / name), "keep me");
  }
  // is_symlink looks at the entry itself and does not follow it, so this shows that the link is
  // gone.
  EXPECT_FALSE(std::filesystem::is_symlink(snaps.path() / "final.txt"));
  EXPECT_FALSE(std::filesystem::is_symlink(snaps.path() / "0001.png"));
  EXPECT_EQ(snapshot_lines(snaps.path() / "final.txt")[0].rfind("mode=text", 0), 0u);
  // "keep me" is 7 bytes, so a larger file must be the new picture.
  EXPECT_GT(read_bytes(snaps.path() / "0001.png").size(), 24u);
}

TEST(Scripting, HelpAndVersion) {
  auto help = run_program(PROBE_BINARY, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--display=window|terminal|headless"), std::string::npos);
  auto version = run_program(PROBE_BINARY, {"--version"});
  EXPECT_EQ(version.status, 0);
  // The name and version are those in the probe's ProgramInfo, so a change there must be made here
  // too.
  EXPECT_EQ(version.out, "script_probe 1.0\n");
}

}  // namespace
