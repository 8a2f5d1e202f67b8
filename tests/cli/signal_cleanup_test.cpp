// The batch modes killed by a signal in the middle of writing their output
// leave neither the output nor their hidden temporary file behind. The
// signal is sent by strace at the program's first write to the temporary
// file, so it arrives while the file is half made, every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/tools.h"

namespace {

using test_support::run_program;
using test_support::TempDir;

std::vector<std::string> entries_of(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(SignalCleanup, ASignalMidWriteLeavesNoTemporaryFile) {
  LUXO_REQUIRE_TOOL(test_support::have_tool("strace"), "strace");
  TempDir input;
  std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/converter/house.txt",
                             input.path() / "house.txt");
  std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/RINGS.MAC", input.path() / "RINGS.MAC");
  const struct {
    std::string name;
    std::string binary;
    std::vector<std::string> args;  // the output folder is appended to the last one
  } programs[] = {
      {"luxo --export", LUXO_BINARY, {(input.path() / "RINGS.MAC").string(), "--export="}},
      {"vorn --convert", VORN_BINARY, {"--convert", (input.path() / "house.txt").string(), ""}},
  };
  const std::string output_names[] = {"out.png", "OUT.MAC"};
  for (const char* signal_name : {"TERM", "INT", "HUP"}) {
    for (std::size_t p = 0; p < std::size(programs); ++p) {
      const auto& program = programs[p];
      SCOPED_TRACE(program.name + " SIG" + signal_name);
      TempDir out;
      const std::string inject = std::string("inject=pwrite64:signal=") + signal_name + ":when=1";
      std::vector<std::string> args = {"strace",         "-f", "-o",   "/dev/null",   "-e",
                                       "trace=pwrite64", "-e", inject, program.binary};
      args.insert(args.end(), program.args.begin(), program.args.end());
      args.back() += (out.path() / output_names[p]).string();
      const auto result = run_program("/usr/bin/env", args);
      EXPECT_NE(result.status, 0) << result.err;
      EXPECT_EQ(entries_of(out.path()), std::vector<std::string>{}) << result.err;
    }
  }
}

}  // namespace
