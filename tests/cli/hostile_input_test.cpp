// Both programs given inputs that are not what they expect: files that are
// not regular files, bad command lines, files they may not read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

using test_support::run_program;
using test_support::TempDir;

// A folder holding a FIFO, a link to it, and a real picture.
struct SpecialFiles {
  TempDir dir;
  SpecialFiles() {
    const auto fifo = dir.path() / "PIPE.MAC";
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_symlink("PIPE.MAC", dir.path() / "LINK.MAC");
    std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/RINGS.MAC", dir.path() / "RINGS.MAC");
  }
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }
};

// A pipe would block the open until a writer comes; the programs refuse
// anything but a regular file at once.
TEST(HostileInput, BatchModesRefuseInputsThatAreNotRegularFiles) {
  SpecialFiles files;
  TempDir out;
  for (const std::string& input :
       std::vector<std::string>{files.path("PIPE.MAC"), files.path("LINK.MAC"), "/dev/null"}) {
    SCOPED_TRACE(input);
    auto luxo = run_program(LUXO_BINARY, {"--export=" + (out.path() / "o.png").string(), input});
    EXPECT_EQ(luxo.status, 1);
    EXPECT_EQ(luxo.err, "luxo: " + input + ": not a regular file\n");
    auto vorn = run_program(VORN_BINARY, {"--convert", input, (out.path() / "O.MAC").string()});
    EXPECT_EQ(vorn.status, 1);
    EXPECT_EQ(vorn.err, "vorn: " + input + ": not a regular file\n");
  }
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

TEST(HostileInput, APipeOnADriveIsNotFound) {
  SpecialFiles files;
  TempDir snaps;
  auto run = run_program(LUXO_BINARY, {"--display=headless", "--mount=C:" + files.dir.str(),
                                       "--keys=Enter \"PIPE\" Enter", "--snap-dir=" + snaps.str()});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto screen = test_support::read_text(snaps.path() / "final.txt");
  EXPECT_NE(screen.find("File not found: PIPE.MAC"), std::string::npos) << screen;
}

}  // namespace
