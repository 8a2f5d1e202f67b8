#include "converter/batch.h"

#include <algorithm>
#include <set>

#include "converter/conversion.h"
#include "converter/picture_writer.h"
#include "converter/render/shape_table.h"
#include "engine/host/host_files.h"

namespace converter {

namespace {

constexpr const char* k_sizing_option = "sizing";
constexpr const char* k_contrast_option = "contrast";
constexpr const char* k_force_option = "force";
constexpr const char* k_out_dir_option = "out-dir";

const platform::ProgramOption* find_option(const std::vector<platform::ProgramOption>& options,
                                           const std::string& name) {
  const platform::ProgramOption* found = nullptr;
  for (const auto& option : options) {
    if (option.name == name) found = &option;  // the last one given counts
  }
  return found;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

util::Result<void, std::string> convert_job(State& st, const BatchJob& job, bool force) {
  // The host's own reason when the input cannot be read: "no such file or
  // directory", "permission denied".
  auto contents = host::read_file(job.input, k_max_batch_input_bytes);
  if (!contents) return util::fail(contents.error());
  if (!force && host::exists(job.output))
    return util::fail(job.output + ": exists (use --force to replace it)");
  if (contents->length > k_max_batch_input_bytes)
    return util::fail(job.input + ": too large (more than 64 MB)");
  auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(contents->bytes));
  if (auto converted = convert_bytes(st, bytes, header_name(job.input)); !converted)
    return util::fail(job.input + ": " + std::string(to_string(converted.error())));
  const auto overwrite = force ? host::Overwrite::allow : host::Overwrite::refuse;
  if (auto written = host::write_file(job.output, picture_bytes(st), overwrite); !written)
    return util::fail(written.error());
  return {};
}

}  // namespace

std::vector<platform::OptionSpec> batch_option_specs() {
  return {{k_convert_option, false},
          {k_sizing_option, true},
          {k_contrast_option, true},
          {k_force_option, false},
          {k_out_dir_option, true}};
}

std::string batch_usage() {
  return "Batch conversion (no menu, nothing shown):\n"
         "  --convert IN OUT [IN OUT ...]  convert printer-art files to picture files\n"
         "  --convert --out-dir=DIR IN ... write DIR/<IN's base name>.MAC for each IN\n"
         "  --sizing=normal|squeezed       120 or 180 text lines a picture (normal)\n"
         "  --contrast=0..4                soft, normal, enhanced, crispy, solarized (1)\n"
         "  --force                        replace existing output files";
}

bool batch_requested(const std::vector<platform::ProgramOption>& options) {
  return find_option(options, k_convert_option) != nullptr;
}

std::optional<std::string> stray_batch_option(const std::vector<platform::ProgramOption>& options) {
  if (batch_requested(options)) return std::nullopt;
  for (const auto& option : options) return "--" + option.name + " needs --convert";
  return std::nullopt;
}

util::Result<BatchRequest, std::string> parse_batch(
    const std::vector<platform::ProgramOption>& options, const std::vector<std::string>& args) {
  BatchRequest request;
  if (const auto* sizing = find_option(options, k_sizing_option)) {
    if (sizing->value == "normal") {
      request.sizing = "N";
    } else if (sizing->value == "squeezed") {
      request.sizing = "S";
    } else {
      return util::fail("unknown sizing '" + sizing->value + "' (use normal or squeezed)");
    }
  }
  if (const auto* contrast = find_option(options, k_contrast_option)) {
    const std::string& v = contrast->value;
    if (v.size() != 1 || v[0] < '0' || v[0] > '4')
      return util::fail("bad --contrast=" + v + " (use 0 to 4)");
    request.contrast = v[0] - '0';
  }
  request.force = find_option(options, k_force_option) != nullptr;
  if (args.empty())
    return util::fail(std::string("--convert needs IN OUT pairs or --out-dir=DIR and INs"));
  if (const auto* out_dir = find_option(options, k_out_dir_option)) {
    for (const auto& input : args)
      request.jobs.push_back({input, output_in_dir(out_dir->value, input)});
  } else {
    if (args.size() % 2 != 0)
      return util::fail("--convert needs IN OUT pairs: " + args.back() + " has no OUT");
    for (std::size_t i = 0; i < args.size(); i += 2) request.jobs.push_back({args[i], args[i + 1]});
  }
  return request;
}

std::string header_name(const std::string& input) {
  if (!input.empty() && input.size() <= k_name_max) return input;
  std::string name = base_name(input);
  if (name.empty()) name = input.substr(input.size() > k_name_max ? input.size() - k_name_max : 0);
  return name.substr(0, k_name_max);
}

std::string output_in_dir(const std::string& dir, const std::string& input) {
  std::string name = base_name(input);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  std::string folder = dir;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name + ".MAC";
}

int run_batch(State& st, const BatchRequest& request) {
  render::build_shape_table();
  st.sizing = request.sizing;
  st.contrast = request.contrast;
  int status = 0;
  std::set<std::string> written;
  for (const BatchJob& job : request.jobs) {
    util::Result<void, std::string> done;
    if (job.output == job.input) {
      done = util::fail(job.input + ": is its own output");
    } else if (written.count(job.output) != 0) {
      done = util::fail(job.output + ": already written by this run");
    } else {
      done = convert_job(st, job, request.force);
    }
    if (!done) {
      host::print_error("vorn: " + done.error());
      status = 1;
      continue;
    }
    written.insert(job.output);
    host::print_progress("vorn: " + job.input + " -> " + job.output + " (" +
                         std::to_string(st.picture_lines) + " lines, " +
                         std::to_string(st.picture_columns) + " columns)");
  }
  return status;
}

}  // namespace converter
