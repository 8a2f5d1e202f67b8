// How the programs start when run by hand in a shell: where nothing can
// show the screen they say what they need, and the short options every
// shell user tries work.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

using test_support::run_program;
using test_support::TempDir;

const std::string k_rings = std::string(SAMPLES_DIR) + "/RINGS.MAC";
// No graphical display; run_program's standard input is /dev/null and its
// output a pipe, so there is no terminal either.
const std::vector<std::string> k_no_display = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};

// Started with nothing to show the screen on, no script and no batch mode,
// a program used to end at once, silently, with status 0.
TEST(FirstRun, NothingToShowTheScreenOnSaysWhatItNeeds) {
  TempDir dir;
  const struct {
    const char* name;
    std::string binary;
    std::vector<std::string> args;
  } cases[] = {
      {"luxo", LUXO_BINARY, {}},
      {"luxo FILE", LUXO_BINARY, {k_rings}},
      {"luxo --mount", LUXO_BINARY, {"--mount=C:" + dir.str()}},
      {"vorn", VORN_BINARY, {}},
      {"vorn /BWMON", VORN_BINARY, {"/BWMON"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = run_program(c.binary, c.args, k_no_display);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::string program = c.binary == LUXO_BINARY ? "luxo" : "vorn";
    EXPECT_EQ(run.err, program +
                           ": no window or terminal to show the screen in: it needs a graphical "
                           "display, stdin and stdout on a terminal, --display=headless with "
                           "--keys, or a batch mode (see --help)\n");
  }
}

// What scripts do keeps working: an explicit headless display, a script,
// snapshots, a batch mode.
TEST(FirstRun, ScriptsAndBatchModesStillRunWithoutAScreen) {
  TempDir dir;
  const struct {
    const char* name;
    std::string binary;
    std::vector<std::string> args;
  } cases[] = {
      {"luxo --display=headless", LUXO_BINARY, {"--display=headless"}},
      {"vorn --display=headless", VORN_BINARY, {"--display=headless"}},
      {"luxo --keys", LUXO_BINARY, {"--keys=Esc", "--mount=C:" + dir.str()}},
      {"vorn --snap-dir", VORN_BINARY, {"--snap-dir=" + dir.file("snaps")}},
      {"luxo --info", LUXO_BINARY, {"--info", k_rings}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = run_program(c.binary, c.args, k_no_display);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
}

// -h and -V are --help and --version; after "--" they are arguments.
TEST(FirstRun, ShortHelpAndVersion) {
  for (const std::string& binary : {std::string(LUXO_BINARY), std::string(VORN_BINARY)}) {
    SCOPED_TRACE(binary);
    const auto help = run_program(binary, {"-h"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out, run_program(binary, {"--help"}).out);
    EXPECT_NE(help.out.find("-h, --help, -V, --version"), std::string::npos);
    const auto version = run_program(binary, {"-V"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, run_program(binary, {"--version"}).out);
    EXPECT_NE(version.out.find(' '), std::string::npos) << version.out;
  }
  const auto file = run_program(LUXO_BINARY, {"--info", "--", "-h"});
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.err, "luxo: -h: no such file or directory\n");
}

// "luxo -" shows the picture on standard input as "luxo FILE" shows the
// file: the same screens, R shows it again, and ESC goes to a file screen
// (of the current folder).
TEST(FirstRun, APictureOnStandardInput) {
  const std::string keys = "--keys=Snap:top Down Snap:down R Snap:again Esc Snap:list";
  TempDir from_file, from_stdin;
  const auto file = run_program(
      LUXO_BINARY, {"--display=headless", "--snap-dir=" + from_file.str(), keys, k_rings});
  ASSERT_EQ(file.status, 0) << file.err;
  const auto piped = test_support::run_program_with_input(
      LUXO_BINARY, {"--display=headless", "--snap-dir=" + from_stdin.str(), keys, "-"},
      test_support::read_text(k_rings));
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
  for (const char* snap : {"top.png", "down.png", "again.png"}) {
    SCOPED_TRACE(snap);
    EXPECT_EQ(test_support::read_bytes(from_stdin.path() / snap),
              test_support::read_bytes(from_file.path() / snap));
  }
  EXPECT_NE(test_support::read_text(from_stdin.path() / "list.txt").find("Enter filename"),
            std::string::npos);
  // Standard input can be read once; a file named "-" is "./-".
  const auto twice = run_program(LUXO_BINARY, {"--display=headless", "-", "-"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_EQ(twice.err, "luxo: \"-\" (standard input) can be given only once\n");
}

}  // namespace
