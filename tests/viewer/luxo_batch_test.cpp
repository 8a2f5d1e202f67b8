// End-to-end runs of the viewer's batch modes through the built program:
// command lines and what they print, return and write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using test_support::read_bytes;

const std::string k_rings = (fs::path(SAMPLES_DIR) / "RINGS.MAC").string();
const std::string k_greys = (fs::path(SAMPLES_DIR) / "GREYS.MAC").string();

// A folder of test files; "@NAME" in an argument stands for its path there.
class LuxoBatch : public testing::Test {
 protected:
  std::string at(const std::string& name) const { return (dir.path() / name).string(); }

  std::vector<std::string> expand(const std::vector<std::string>& args) const {
    std::vector<std::string> out;
    for (const std::string& a : args) {
      const std::size_t at_sign = a.find('@');
      out.push_back(
          at_sign == std::string::npos ? a : a.substr(0, at_sign) + at(a.substr(at_sign + 1)));
    }
    return out;
  }

  test_support::RunResult luxo(const std::vector<std::string>& args,
                               const std::string& input = "") {
    return test_support::run_program_with_input(LUXO_BINARY, expand(args), input);
  }

  void copy_sample(const std::string& sample, const std::string& name) {
    fs::copy_file(sample, dir.path() / name);
  }

  test_support::TempDir dir;
};

TEST_F(LuxoBatch, AnOutputThatIsThePictureIsRefusedWhateverItsSpelling) {
  copy_sample(k_rings, "rings.pbm");  // a picture under an export name
  fs::create_directory(dir.path() / "sub");
  fs::create_symlink("../rings.pbm", dir.path() / "sub/link.pbm");
  fs::create_hard_link(dir.path() / "rings.pbm", dir.path() / "hard.png");
  const Bytes original = read_bytes(at("rings.pbm"));
  const char* const outs[] = {"--export=@rings.pbm", "--export=@sub/../rings.pbm",
                              "--export=@sub/link.pbm", "--export=@hard.png"};
  for (const char* out : outs) {
    SCOPED_TRACE(out);
    const auto run = luxo({out, "--force", "@rings.pbm"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is the same file as the picture"), std::string::npos) << run.err;
    EXPECT_EQ(read_bytes(at("rings.pbm")), original);
  }
}

}  // namespace
