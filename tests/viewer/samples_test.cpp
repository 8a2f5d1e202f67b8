// The shipped sample pictures are what the generator makes.
#include <gtest/gtest.h>

#include "support/process.h"

namespace {

TEST(SamplePictures, MatchTheGenerator) {
  test_support::TempDir out;
  // The tool's only argument is the temporary directory, and the files it makes are read back from
  // there.
  const auto run = test_support::run_program(SAMPLE_TOOL, {out.str()});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"RINGS.MAC", "GREYS.MAC", "WAVES.MAC"}) {
    SCOPED_TRACE(name);
    const auto made = test_support::read_bytes(out.path() / name);
    // Two empty results would compare equal, so emptiness is ruled out before the comparison.
    EXPECT_FALSE(made.empty());
    EXPECT_EQ(made, test_support::read_bytes(std::string(SAMPLES_DIR) + "/" + name));
  }
}

}  // namespace
