// The libraries a run loads: PNG (libpng, zlib) and the terminal (curses)
// live in modules that only the runs using them open, and a release build
// carries its own C++ runtime, so that a short batch run starts as fast as a
// small C tool. The grey PNG pictures (exports, conversions, thumbnails) are
// written without the PNG module. A program whose PNG module is missing says
// so when asked for a snapshot's PNG and still does everything else.
#include <gtest/gtest.h>

#include <algorithm>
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
      {"export to PNG", LUXO_BINARY, {"--export={dir}/rings.png", SAMPLES_DIR "/RINGS.MAC"}, false},
      {"thumbnail",
       LUXO_BINARY,
       {"--thumbnail=128", SAMPLES_DIR "/RINGS.MAC", "{dir}/t.png"},
       false},
      {"info", LUXO_BINARY, {"--info", SAMPLES_DIR "/RINGS.MAC"}, false},
      {"conversion to .MAC", VORN_BINARY, {"--convert", "{dir}/art.txt", "{dir}/ART.MAC"}, false},
      {"conversion to PNG", VORN_BINARY, {"--convert", "{dir}/art.txt", "{dir}/art.png"}, false},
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
    EXPECT_FALSE(loaded(run, "luxo_image.so")) << run.err;
    EXPECT_FALSE(loaded(run, "libvips.so")) << run.err;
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

// Converting an image opens the image module and libvips, and nothing of
// libvips' optional loaders (HEIF, PDF, ...) for a PNG.
TEST(LibraryLoading, AnImageOpensTheImageModule) {
  TempDir dir;
  const std::string png = dir.file("rings.png");
  ASSERT_EQ(run_program(LUXO_BINARY, {"--export=" + png, SAMPLES_DIR "/RINGS.MAC"}).status, 0);
  const RunResult run = run_reporting_libraries(VORN_BINARY, {"--convert", png, dir.file("R.MAC")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(loaded(run, "luxo_image.so")) << run.err;
  EXPECT_TRUE(loaded(run, "libvips.so")) << run.err;
  EXPECT_FALSE(loaded(run, "vips-modules-")) << run.err;
}

// Without the image module an image is one line saying so; printer art is
// converted as ever.
TEST(LibraryLoading, WithoutTheImageModuleOnlyImagesFail) {
  TempDir root;
  const fs::path binary = root.path() / "prefix" / "bin" / "vorn";
  fs::create_directories(binary.parent_path());
  fs::copy_file(VORN_BINARY, binary);
  fs::permissions(binary, fs::perms::owner_all);
  const std::string png = root.file("rings.png");
  ASSERT_EQ(run_program(LUXO_BINARY, {"--export=" + png, SAMPLES_DIR "/RINGS.MAC"}).status, 0);
  const RunResult refused = run_program(binary.string(), {"--convert", png, root.file("R.MAC")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err.rfind("vorn: " + png + ": images cannot be read (no luxo_image.so in ", 0),
            0u)
      << refused.err;
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  test_support::write_text(root.path() / "art.txt", "  /\\_/\\\r\n");
  const RunResult art =
      run_program(binary.string(), {"--convert", root.file("art.txt"), root.file("ART.MAC")});
  EXPECT_EQ(art.status, 0) << art.err;
}

// A copy of the viewer alone in the binary folder of a fresh prefix, outside
// the build tree: it has no modules.
TEST(LibraryLoading, WithoutThePngModuleOnlySnapshotPngsFail) {
  TempDir root;
  const fs::path binary = root.path() / "prefix" / "bin" / "luxo";
  fs::create_directories(binary.parent_path());
  fs::copy_file(LUXO_BINARY, binary);
  fs::permissions(binary, fs::perms::owner_all);
  const fs::path snaps = root.path() / "snaps";
  const RunResult snapped = run_program(
      binary.string(), {"--display=headless", "--keys=Snap Esc", "--snap-dir=" + snaps.string()});
  EXPECT_EQ(snapped.status, 0) << snapped.err;
  EXPECT_NE(snapped.err.find("PNG files cannot be made (no luxo_png.so in "), std::string::npos)
      << snapped.err;
  EXPECT_TRUE(fs::exists(snaps / "0001.txt"));
  EXPECT_FALSE(fs::exists(snaps / "0001.png"));

  for (const char* name : {"rings.png", "rings.pbm"}) {
    SCOPED_TRACE(name);
    const std::string out = root.file(name);
    const RunResult exported =
        run_program(binary.string(), {"--export=" + out, SAMPLES_DIR "/RINGS.MAC"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_GT(fs::file_size(out), 8000u);
  }
}

}  // namespace
