// Which outputs of a batch run clash with the run's own files: an output
// that is one of its inputs, or the same place as an earlier job's output.
// Both batch modes (the viewer's export, the converter's conversion) refuse
// such jobs before any runs, each in its own words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace host {

// One job of a batch: the file it reads and the file it writes ("-":
// standard input, standard output).
struct BatchFiles {
  std::string input;
  std::string output;
};

struct OutputClash {
  // The output is, as a file, this input of the run.
  std::optional<std::string> same_file_as_input;
  // An earlier job writes the same place: the first of them.
  std::optional<std::size_t> first_writer;
  // The output's place is named as an input of the run (one that need not
  // exist yet), which another job may then read.
  bool named_as_input = false;
};

// One entry a job. A place is the folder's identity and the base name, so
// two spellings of one folder are one place. Standard output clashes with
// nothing.
std::vector<OutputClash> output_clashes(const std::vector<BatchFiles>& jobs);

}  // namespace host
