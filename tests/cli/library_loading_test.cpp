// The libraries a run loads: PNG (libpng, zlib) and the terminal (curses)
// live in modules that only the runs using them open, and a release build
// carries its own C++ runtime, so that a short batch run starts as fast as a
// small C tool. A program whose PNG module is missing says so when asked for
// a PNG and still does everything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;
using test_support::run_program;
using test_support::run_reporting_libraries;
using test_support::RunResult;
using test_support::TempDir;
using test_support::with_dir;

bool loaded(const RunResult& run, const std::string& library) {
  return run.err.find("/" + library) != std::string::npos;
}

struct LoadCase {
  const char* name;
  const char* binary;
  std::vector<std::string> args;  // "{dir}" stands for the test's folder
  bool png;                       // whether the run needs the PNG module
};

TEST(LibraryLoading, EachRunLoadsOnlyWhatItUses) {
  const LoadCase cases[] = {
      {"export to PBM", LUXO_BINARY, {"--export={dir}/rings.pbm", SAMPLES_DIR "/RINGS.MAC"}, false},
      {"export to PNG", LUXO_BINARY, {"--export={dir}/rings.png", SAMPLES_DIR "/RINGS.MAC"}, true},
      {"info", LUXO_BINARY, {"--info", SAMPLES_DIR "/RINGS.MAC"}, false},
      {"conversion to .MAC", VORN_BINARY, {"--convert", "{dir}/art.txt", "{dir}/ART.MAC"}, false},
      {"conversion to PNG", VORN_BINARY, {"--convert", "{dir}/art.txt", "{dir}/art.png"}, true},
      {"headless, no snapshots", LUXO_BINARY, {"--display=headless", "--keys=Esc"}, false},
      {"headless snapshot",
       LUXO_BINARY,
       {"--display=headless", "--keys=Snap Esc", "--snap-dir={dir}/snaps"},
       true},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    test_support::write_text(dir.path() / "art.txt", "  /\\_/\\\r\n ( o.o )\r\n  > ^ <\r\n");
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(with_dir(arg, dir.str()));
    const RunResult run = run_reporting_libraries(c.binary, args);
    EXPECT_EQ(run.status, 0) << run.err;
    // The report is there at all: the C library is in it.
    ASSERT_TRUE(loaded(run, "libc.so")) << "no library report";
    EXPECT_EQ(loaded(run, "luxo_png.so"), c.png) << run.err;
    EXPECT_EQ(loaded(run, "libpng16.so"), c.png) << run.err;
    EXPECT_EQ(loaded(run, "libz.so"), c.png) << run.err;
    EXPECT_FALSE(loaded(run, "libncursesw.so")) << run.err;
    EXPECT_FALSE(loaded(run, "libtinfo.so")) << run.err;
    if (STATIC_CXX_RUNTIME) {
      EXPECT_FALSE(loaded(run, "libstdc++.so")) << run.err;
    }
  }
}

// Asking for the terminal display opens the terminal module and curses,
// which then says why it cannot start here.
TEST(LibraryLoading, TheTerminalDisplayOpensCurses) {
  LUXO_REQUIRE_TOOL(HAVE_TERMINAL_MODULE, "the terminal display (ncursesw)");
  const RunResult run = run_reporting_libraries(LUXO_BINARY, {"--display=terminal"});
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(loaded(run, "luxo_terminal.so")) << run.err;
  EXPECT_TRUE(loaded(run, "libncursesw.so")) << run.err;
  EXPECT_NE(run.err.find("the terminal display needs a terminal as standard input and output"),
            std::string::npos)
      << run.err;
}

// A copy of the viewer alone in the binary folder of a fresh prefix, outside
// the build tree: it has no modules.
TEST(LibraryLoading, WithoutThePngModuleOnlyPngFails) {
  TempDir root;
  const fs::path binary = root.path() / "prefix" / "bin" / "luxo";
  fs::create_directories(binary.parent_path());
  fs::copy_file(LUXO_BINARY, binary);
  fs::permissions(binary, fs::perms::owner_all);
  const std::string png = root.file("rings.png");
  const RunResult refused =
      run_program(binary.string(), {"--export=" + png, SAMPLES_DIR "/RINGS.MAC"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("luxo: PNG files cannot be made (no luxo_png.so in "),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(png)) << "a failed export leaves no file";

  const std::string pbm = root.file("rings.pbm");
  const RunResult exported =
      run_program(binary.string(), {"--export=" + pbm, SAMPLES_DIR "/RINGS.MAC"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_GT(fs::file_size(pbm), 51840u);
}

}  // namespace
