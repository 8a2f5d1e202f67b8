// What both programs' batch modes and informational options write, and how
// they fail: output that cannot be written, names that could forge lines,
// files that are no pictures, folders that cannot be used.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using test_support::run_program;
using test_support::TempDir;

const std::string k_rings = std::string(SAMPLES_DIR) + "/RINGS.MAC";

// Runs a program with its standard output on a full disk.
test_support::RunResult run_into_full_disk(const std::string& binary,
                                           const std::vector<std::string>& args) {
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >/dev/full", binary};
  shell.insert(shell.end(), args.begin(), args.end());
  return run_program("/bin/sh", shell);
}

TEST(BatchOutput, OutputThatCannotBeWrittenIsAFailure) {
  const struct {
    std::string binary;
    std::vector<std::string> args;
    const char* program;
  } cases[] = {
      {LUXO_BINARY, {"--info", k_rings}, "luxo"}, {LUXO_BINARY, {"--help"}, "luxo"},
      {LUXO_BINARY, {"--version"}, "luxo"},       {VORN_BINARY, {"--help"}, "vorn"},
      {VORN_BINARY, {"--version"}, "vorn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto run = run_into_full_disk(c.binary, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string(c.program) + ": standard output: no space left on device\n");
  }
}

TEST(BatchOutput, InfoShowsFileNamesAsOnePlainLine) {
  TempDir dir;
  const std::string forged = "a\ncomplete=yes\x1b[2J.mac";
  fs::copy_file(k_rings, dir.path() / forged);
  const auto run = run_program(LUXO_BINARY, {"--info", (dir.path() / forged).string()});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string first_line = run.out.substr(0, run.out.find('\n'));
  EXPECT_EQ(first_line, "file=" + dir.str() + "/a?complete=yes?[2J.mac");
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 11) << run.out;
}

}  // namespace
