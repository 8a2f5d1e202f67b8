// The batch modes' command lines: each program's own option parser, then
// its batch parser (luxo --export..., vorn --convert ...), in the order the
// programs call them. A command line either gives a usable request or a
// one-line message.
//
// Input: byte 0 chooses the program (even: luxo, odd: vorn); the rest is
// its arguments, separated by zero bytes.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/batch.h"
#include "engine/platform/options.h"
#include "fuzz_check.h"
#include "viewer/batch.h"

namespace {

// A message is one line: the programs print it after their name, with the
// control bytes of what the user typed shown as \xHH; the message itself
// adds none.
void check_message(const std::string& message, std::string_view input) {
  FUZZ_CHECK(!message.empty());
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) FUZZ_CHECK(input.find(c) != std::string_view::npos);
  }
}

bool ends_with_ignoring_case(const std::string& text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
    return a == std::tolower(static_cast<unsigned char>(b));
  });
}

void parse_luxo(const std::vector<std::string>& args, std::string_view input) {
  const auto options = platform::parse_options(args, viewer::batch_option_specs());
  if (!options) return check_message(options.error(), input);
  if (!viewer::batch_requested(options->program_options)) {
    if (const auto stray = viewer::stray_batch_option(options->program_options))
      check_message(*stray, input);
    return;
  }
  const auto request = viewer::parse_batch(options->program_options, options->program_args);
  if (!request) return check_message(request.error(), input);
  FUZZ_CHECK(request->files == options->program_args);
  switch (request->mode) {
    case viewer::BatchMode::export_one:
      FUZZ_CHECK(request->files.size() == 1 && !request->target.empty());
      break;
    case viewer::BatchMode::thumbnail:
      FUZZ_CHECK(request->files.size() == 2);
      FUZZ_CHECK(request->thumbnail_size >= 1 && request->thumbnail_size <= 720);
      break;
    case viewer::BatchMode::export_dir:
    case viewer::BatchMode::contact_sheet:
      FUZZ_CHECK(!request->target.empty());
      break;
    case viewer::BatchMode::info:
      break;
  }
}

void parse_vorn(const std::vector<std::string>& args, std::string_view input) {
  const auto options = platform::parse_options(args, converter::batch_option_specs());
  if (!options) return check_message(options.error(), input);
  if (const auto stray = converter::stray_batch_option(options->program_options))
    return check_message(*stray, input);
  if (!converter::batch_requested(options->program_options)) return;
  const auto request = converter::parse_batch(options->program_options, options->program_args);
  if (!request) return check_message(request.error(), input);
  const std::vector<std::string>& in_args = options->program_args;
  FUZZ_CHECK(request->contrast >= 0 && request->contrast <= 4);
  FUZZ_CHECK(!request->jobs.empty());
  FUZZ_CHECK(request->jobs.size() == (request->out_dir ? in_args.size() : in_args.size() / 2));
  int stdin_inputs = 0, stdout_outputs = 0;
  for (const converter::BatchJob& job : request->jobs) {
    stdin_inputs += job.input == "-";
    stdout_outputs += job.output == "-";
    if (job.output == "-") {
      FUZZ_CHECK(job.format == converter::OutputFormat::mac);
      continue;
    }
    // An output is always a picture file, never the text it came from.
    const bool mac = ends_with_ignoring_case(job.output, ".mac");
    const bool png = ends_with_ignoring_case(job.output, ".png");
    const bool pbm = ends_with_ignoring_case(job.output, ".pbm");
    FUZZ_CHECK(mac || png || pbm);
    if (request->out_dir) FUZZ_CHECK(mac && job.format == converter::OutputFormat::mac);
    FUZZ_CHECK(job.format == (mac   ? converter::OutputFormat::mac
                              : png ? converter::OutputFormat::png
                                    : converter::OutputFormat::pbm));
  }
  FUZZ_CHECK(stdin_inputs <= 1 && stdout_outputs <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < text.size() && args.size() < 16) {
    std::size_t end = text.find('\0', start);
    if (end == std::string_view::npos) end = text.size();
    args.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (data[0] % 2 == 0) {
    parse_luxo(args, text);
  } else {
    parse_vorn(args, text);
  }
  return 0;
}
