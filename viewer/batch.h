// The viewer's batch modes (nothing is shown):
//   luxo --export=OUT FILE [--format=png|pbm] [--force]
//   luxo --export-dir=DIR [--format=png|pbm] [--force] FILE...
//   luxo --info FILE...
// "-" as FILE is standard input, as OUT standard output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/export/picture_export.h"
#include "engine/platform/options.h"
#include "engine/util/result.h"

namespace viewer {

// The program options of the viewer, for the launcher.
std::vector<platform::OptionSpec> batch_option_specs();
// Those that make a run a batch run (no display).
std::vector<std::string> batch_option_names();
// Help text of the options.
std::string batch_usage();

bool batch_requested(const std::vector<platform::ProgramOption>& options);

// A batch run as its options ask for it.
enum class BatchMode { export_one, export_dir, info, thumbnail, contact_sheet };
struct BatchRequest {
  BatchMode mode = BatchMode::export_one;
  // OUT of --export, DIR of --export-dir, OUT.png of --contact-sheet.
  std::string target;
  int thumbnail_size = 0;  // --thumbnail=SIZE: 1 to 720
  std::optional<picture_export::PictureFormat> format;
  platform::BatchOptions shared;   // --force, --quiet, --jobs=N (files read at once)
  std::vector<std::string> files;  // the arguments: FILE... (FILE OUT.png for --thumbnail)
};

// Reads the options of a batch run (batch_requested) and its arguments; a
// one-line message when they cannot be used together.
util::Result<BatchRequest, std::string> parse_batch(
    const std::vector<platform::ProgramOption>& options, const std::vector<std::string>& args);

// A batch-only option given without its batch mode (--force alone): the
// one-line message to refuse the run with, or nothing.
std::optional<std::string> stray_batch_option(const std::vector<platform::ProgramOption>& options);

// Runs the batch mode the options ask for and returns the exit status: 0,
// 1 when a file failed, 2 for options that cannot be used.
int run_batch(const std::vector<platform::ProgramOption>& options,
              const std::vector<std::string>& args);

// The file --export-dir writes for FILE: DIR/<FILE's base name without its
// extension>.<format>, "STDIN" standing for "-".
std::string export_dir_output(const std::string& dir, const std::string& file,
                              picture_export::PictureFormat format);

}  // namespace viewer
