// Batch conversion of host files, for scripts and for users with many files:
//   vorn --convert IN OUT [IN OUT ...] [--sizing=normal|squeezed]
//        [--contrast=0..4|soft|normal|enhanced|crispy|solarized]
//        [--charset=utf-8|cp437] [--force]
//        [--fit=contain|cover|stretch] [--dither=METHOD] [--invert]
//   vorn --convert --out-dir=DIR IN ...
// runs the interactive conversion's measuring pass, drawing pass and writer
// on the (unshown) two-colour screen and writes the same bytes. An input
// that is an image (PNG, JPEG, GIF, WebP, TIFF, BMP, netpbm, by its content)
// is decoded, laid on the page and dithered instead (image_picture.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/art_stream.h"
#include "converter/conversion_state.h"
#include "converter/image/image_picture.h"
#include "engine/platform/options.h"
#include "engine/util/result.h"

namespace converter {

inline constexpr const char* k_convert_option = "convert";
// Larger printer-art files are refused rather than read into memory.
inline constexpr std::size_t k_max_batch_input_bytes = 64u << 20;
// Image files (told by their content, image_kind.h) may be larger.
inline constexpr std::size_t k_max_batch_image_bytes = 256u << 20;

// What a job writes: the picture file itself, or the picture as the viewer
// shows it in a format for modern tools.
enum class OutputFormat { mac, png, pbm };
std::string_view to_string(OutputFormat format);

struct BatchJob {
  std::string input;
  std::string output;
  OutputFormat format = OutputFormat::mac;
};

struct BatchRequest {
  Sizing sizing = Sizing::normal;
  int contrast = 1;
  Charset charset = Charset::bytes;    // bytes: the default, no --charset
  image::ImageOptions image;           // --fit, --dither, --invert: for image inputs
  platform::BatchOptions shared;       // --force, --quiet, --jobs=N (files converted at once)
  std::optional<std::string> out_dir;  // created when missing
  std::vector<BatchJob> jobs;
};

// The program options of batch conversion, for the launcher.
std::vector<platform::OptionSpec> batch_option_specs();
// Help text of those options.
std::string batch_usage();

bool batch_requested(const std::vector<platform::ProgramOption>& options);

// A batch option given without --convert, as a one-line message.
std::optional<std::string> stray_batch_option(const std::vector<platform::ProgramOption>& options);

// Reads the options and the IN OUT arguments; a one-line message when they
// are not usable.
util::Result<BatchRequest, std::string> parse_batch(
    const std::vector<platform::ProgramOption>& options, const std::vector<std::string>& args);

// The contrast a --contrast value names: 0 to 4, or the name the menu
// shows for it in any case.
std::optional<int> contrast_named(const std::string& value);

// The job an IN OUT pair asks for: an OUT without an extension gets ".MAC"
// (as the menu's output field does); ".MAC", ".png" and ".pbm" in any case
// choose the format; any other extension is refused, so that a slip such as
// `--convert *.txt` cannot replace a text file with a picture.
util::Result<BatchJob, std::string> pair_job(const std::string& input, const std::string& output);

// The file name the picture header records: IN as given when it has 1 to 63
// characters, else its base name cut to 63.
std::string header_name(const std::string& input);

// The output of IN in an output folder: IN's base name with its extension
// replaced by ".MAC".
std::string output_in_dir(const std::string& dir, const std::string& input);

// Converts every job, reporting failures on stderr; the exit status: 0 when
// all were written, 1 otherwise.
int run_batch(ConversionState& st, const BatchRequest& request);

}  // namespace converter
