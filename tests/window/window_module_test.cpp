// The window backend lives in a module that the programs open only for a
// window: runs without one load no SDL at all, and a program whose module
// is missing or broken says so and still runs everywhere else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using test_support::run_program;
using test_support::run_reporting_libraries;
using test_support::RunResult;
using test_support::TempDir;
using test_support::with_dir;

bool loaded_window_libraries(const RunResult& run) {
  return run.err.find("libSDL2") != std::string::npos ||
         run.err.find("luxo_window.so") != std::string::npos;
}

// No display named: the automatic choice must not even look for a window.
void forget_displays() {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
}

struct NoWindowCase {
  const char* name;
  const char* binary;
  std::vector<std::string> args;  // "{dir}" stands for the test's folder
  int status = 0;
};

TEST(WindowModule, RunsWithoutAWindowLoadNoSdl) {
  forget_displays();
  const NoWindowCase cases[] = {
      {"batch conversion", VORN_BINARY, {"--convert", "{dir}/art.txt", "{dir}/ART.MAC"}},
      {"batch export", LUXO_BINARY, {"--export={dir}/rings.png", SAMPLES_DIR "/RINGS.MAC"}},
      {"headless converter", VORN_BINARY, {"--display=headless", "--mount=C:{dir}"}},
      {"headless viewer", LUXO_BINARY, {"--display=headless", "--mount=C:" SAMPLES_DIR}},
      // Nothing to show the screen on: one line, and still no SDL.
      {"automatic choice, no display", VORN_BINARY, {"--mount=C:{dir}"}, 2},
  };
  for (const NoWindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    test_support::write_text(dir.path() / "art.txt", "  /\\_/\\\r\n ( o.o )\r\n  > ^ <\r\n");
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(with_dir(arg, dir.str()));
    const RunResult run = run_reporting_libraries(c.binary, args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // The report is there at all: the C library is in it.
    EXPECT_NE(run.err.find("libc.so"), std::string::npos) << "no library report";
    EXPECT_FALSE(loaded_window_libraries(run)) << run.err;
  }
}

// The same report shows SDL as soon as a window is asked for, so the check
// above would see it.
TEST(WindowModule, AskingForAWindowLoadsTheModuleAndSdl) {
  forget_displays();
  const RunResult run = run_reporting_libraries(VORN_BINARY, {"--display=window"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("luxo_window.so"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("libSDL2"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("vorn: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)"),
            std::string::npos)
      << run.err;
}

// A copy of the converter in the binary folder of a fresh prefix, outside
// the build tree: it looks for its module in the prefix's module folder
// only.
struct LoneProgram {
  TempDir root;
  fs::path binary = root.path() / "prefix" / INSTALL_BINDIR / "vorn";
  LoneProgram() {
    fs::create_directories(binary.parent_path());
    fs::copy_file(VORN_BINARY, binary);
    fs::permissions(binary, fs::perms::owner_all);
  }
  // The module folder, links resolved as the program finds its own folder.
  std::string module_folder() const {
    return (fs::canonical(binary.parent_path()) / MODULE_DIR_FROM_BIN).lexically_normal().string();
  }
};

TEST(WindowModule, WithoutAWorkingModuleAWindowFailsAndTheRestRuns) {
  const struct {
    const char* name;
    bool broken_file;  // a file that is no library where the module belongs
  } cases[] = {{"no module", false}, {"no library", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoneProgram program;
    const std::string module = program.module_folder() + "/luxo_window.so";
    std::string reason;
    if (c.broken_file) {
      fs::create_directories(program.module_folder());
      test_support::write_text(module, "not a shared library\n");
      reason = module + ": ";  // then the loader's words
    } else {
      reason = "no luxo_window.so in " + program.module_folder() + ")\n";
    }
    forget_displays();
    const RunResult window = run_program(program.binary.string(), {"--display=window"});
    EXPECT_EQ(window.status, 2);
    EXPECT_EQ(window.err.rfind("vorn: the window display cannot start (" + reason, 0), 0u)
        << window.err;
    EXPECT_EQ(window.err.find('\n'), window.err.size() - 1) << "not one line: " << window.err;

    // With a display named, the automatic choice passes over the window
    // that cannot start and runs headless (no terminal here).
    setenv("DISPLAY", ":4095", 1);
    TempDir snaps;
    const RunResult automatic = run_program(program.binary.string(), {"--snap-dir=" + snaps.str()});
    forget_displays();
    EXPECT_EQ(automatic.status, 0) << automatic.err;
    EXPECT_TRUE(fs::exists(snaps.path() / "final.txt"));
  }
}

// The module boundary is a C table checked by its version number: a
// module of another build, or a library without the entry point, is
// refused in one line before anything of it is called.
TEST(WindowModule, AModuleOfAnotherBuildIsRefused) {
  const struct {
    const char* name;
    const char* library;
    const char* reason;
  } cases[] = {
      {"another version", FOREIGN_VERSION_MODULE, "its module belongs to another build"},
      {"no entry point", NO_ENTRY_MODULE, "luxo_window.so is not a window module of this program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoneProgram program;
    fs::create_directories(program.module_folder());
    fs::copy_file(c.library, program.module_folder() + "/luxo_window.so");
    forget_displays();
    const RunResult window = run_program(program.binary.string(), {"--display=window"});
    EXPECT_EQ(window.status, 2);
    EXPECT_EQ(window.err,
              std::string("vorn: the window display cannot start (") + c.reason + ")\n");
  }
}

}  // namespace
