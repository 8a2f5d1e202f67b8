// The clash check both batch modes make before any job runs: an output that
// is an input of the run, one that an earlier job writes too (spelt
// differently or not), one that names an input place, and standard output.
#include "engine/host/output_clashes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

TEST(OutputClashes, EachJobHearsWhatItsOutputClashesWith) {
  const test_support::TempDir dir;
  fs::create_directory(dir.path() / "d");
  test_support::write_text(dir.path() / "d" / "in.txt", "x");
  const std::string d = dir.file("d");
  const std::string other_spelling = dir.file("d/../d");
  const std::vector<host::BatchFiles> jobs = {
      {d + "/in.txt", d + "/a.mac"},               // 0: clean
      {d + "/b.txt", other_spelling + "/a.mac"},   // 1: job 0's place, spelt otherwise
      {d + "/c.txt", other_spelling + "/in.txt"},  // 2: the input of job 0, as a file
      {d + "/e.txt", d + "/b.txt"},                // 3: job 1's input, not yet a file
      {"-", "-"},                                  // 4: standard streams
      {d + "/f.txt", "-"},                         // 5: standard output again
  };
  const std::vector<host::OutputClash> clashes = host::output_clashes(jobs);
  ASSERT_EQ(clashes.size(), jobs.size());
  const struct {
    std::optional<std::string> same_file_as_input;
    std::optional<std::size_t> first_writer;
    bool named_as_input;
  } expected[] = {
      {std::nullopt, std::nullopt, false}, {std::nullopt, 0, false},
      {d + "/in.txt", std::nullopt, true}, {std::nullopt, std::nullopt, true},
      {std::nullopt, std::nullopt, false}, {std::nullopt, std::nullopt, false},
  };
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(clashes[i].same_file_as_input, expected[i].same_file_as_input);
    EXPECT_EQ(clashes[i].first_writer, expected[i].first_writer);
    EXPECT_EQ(clashes[i].named_as_input, expected[i].named_as_input);
  }
}

}  // namespace
