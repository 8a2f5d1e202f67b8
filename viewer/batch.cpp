#include "viewer/batch.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include "engine/export/contact_sheet.h"
#include "engine/export/picture_info.h"
#include "engine/export/thumbnail.h"
#include "engine/host/host_files.h"
#include "engine/host/parallel.h"
#include "viewer/export.h"

namespace viewer {

namespace {

constexpr const char* k_export = "export";
constexpr const char* k_export_dir = "export-dir";
constexpr const char* k_format = "format";
constexpr const char* k_force = "force";
constexpr const char* k_info = "info";
constexpr const char* k_thumbnail = "thumbnail";
constexpr const char* k_contact_sheet = "contact-sheet";
constexpr int k_usage_status = 2;
// From this many files on, a terminal shows how far an export has come.
constexpr std::size_t k_progress_files = 20;

using picture_export::PictureFormat;
using Options = std::vector<platform::ProgramOption>;

int usage_error(const std::string& message) {
  host::print_error("luxo: " + message);
  return k_usage_status;
}

// Standard input can be read only once.
std::optional<std::string> stdin_twice(const std::vector<std::string>& files) {
  if (std::count(files.begin(), files.end(), host::k_standard_stream) > 1)
    return std::string("\"-\" (standard input) can be given only once");
  return std::nullopt;
}

struct DirJob {
  std::string input;
  std::string output;
  std::string message;  // a failure, or a warning
  bool failed = false;
};

// Marks the jobs that must not run: a second job for the same output, and
// an output that is the same file as one of the inputs.
void refuse_clashes(std::vector<DirJob>& jobs) {
  std::map<host::FileIdentity, std::string> inputs;
  for (const DirJob& job : jobs) {
    const auto id = job.input == host::k_standard_stream ? host::identity_of_standard_input()
                                                         : host::identity_of(job.input);
    if (id) inputs.emplace(*id, job.input);
  }
  std::map<std::string, std::string> outputs;
  for (DirJob& job : jobs) {
    if (const auto [first, added] = outputs.emplace(job.output, job.input); !added) {
      job.failed = true;
      job.message = job.output + ": already written by this run for " + first->second;
    } else if (const auto id = host::identity_of(job.output); id && inputs.count(*id) != 0) {
      job.failed = true;
      job.message = job.output + ": is the same file as the picture " + inputs[*id];
    }
  }
}

void run_jobs(std::vector<DirJob>& jobs, PictureFormat format, ExportOverwrite overwrite,
              host::Replacements& replacements) {
  std::atomic<std::size_t> finished{0};
  std::mutex progress_mutex;
  const bool show_progress = jobs.size() >= k_progress_files && host::is_terminal_stderr();
  host::run_parallel(jobs.size(), [&](std::size_t i, std::size_t) {
    DirJob& job = jobs[i];
    if (!job.failed) {
      auto done = export_one(job.output, job.input, format, overwrite, &replacements);
      job.failed = !done;
      job.message = done ? *done : done.error();
    }
    const std::size_t count = ++finished;
    if (show_progress) {
      const std::lock_guard lock(progress_mutex);
      host::print_status("luxo: " + std::to_string(count) + " of " + std::to_string(jobs.size()) +
                         " exported");
    }
  });
  if (show_progress) host::end_status();
}

int run_export_dir(const std::string& dir, const std::vector<std::string>& files,
                   PictureFormat format, ExportOverwrite overwrite) {
  if (files.empty()) return usage_error("--export-dir=DIR needs picture files");
  if (auto twice = stdin_twice(files)) return usage_error(*twice);
  if (!host::prepare_folder(dir)) {
    host::print_error("luxo: " + dir + ": cannot create or write the export folder");
    return 1;
  }
  std::vector<DirJob> jobs;
  for (const std::string& file : files)
    jobs.push_back({file, export_dir_output(dir, file, format), {}, false});
  refuse_clashes(jobs);
  // Replaced files are flushed to the disk together, then put in place.
  host::Replacements replacements;
  run_jobs(jobs, format, overwrite, replacements);
  for (const auto& failed : replacements.commit()) {
    for (DirJob& job : jobs) {
      if (job.output != failed.path) continue;
      job.failed = true;
      job.message = failed.message;
    }
  }
  int status = 0;
  for (const DirJob& job : jobs) {
    if (job.failed) status = 1;
    if (!job.message.empty()) host::print_error("luxo: " + job.message);
  }
  return status;
}

int run_thumbnail(const std::string& size_text, const std::vector<std::string>& args,
                  ExportOverwrite overwrite) {
  if (args.size() != 2) return usage_error("--thumbnail=SIZE needs FILE and OUT.png");
  int size = 0;
  for (char ch : size_text) {
    if (ch < '0' || ch > '9' || size > picture_export::k_max_thumbnail_size)
      return usage_error("bad --thumbnail=" + size_text + " (use 1 to 720)");
    size = size * 10 + (ch - '0');
  }
  if (size < 1 || size > picture_export::k_max_thumbnail_size)
    return usage_error("bad --thumbnail=" + size_text + " (use 1 to 720)");
  const std::string& in = args[0];
  const std::string& out = args[1];
  const bool to_stdout = out == host::k_standard_stream;
  if (!to_stdout && picture_export::picture_format_for(out) != PictureFormat::png)
    return usage_error(out + ": a thumbnail is a .png file");
  const auto fail = [](const std::string& message) {
    host::print_error("luxo: " + message);
    return 1;
  };
  if (!to_stdout) {
    if (overwrite == ExportOverwrite::refuse && host::exists(out))
      return fail(out + ": file exists (use --force to replace it)");
    const auto out_id = host::identity_of(out);
    const auto in_id =
        in == host::k_standard_stream ? host::identity_of_standard_input() : host::identity_of(in);
    if (out_id && out_id == in_id) return fail(out + ": is the same file as the picture " + in);
  }
  const auto picture = read_picture(in);
  if (!picture) return fail(picture.error());
  const auto png = picture_export::thumbnail_png(picture->bytes, size);
  if (!png) return fail(png.error());
  const auto written =
      to_stdout ? host::write_standard_output(*png)
                : host::write_file(out, *png,
                                   overwrite == ExportOverwrite::allow ? host::Overwrite::allow
                                                                       : host::Overwrite::refuse);
  if (!written) return fail(written.error());
  return 0;
}

// Writes OUT (a .png file or "-") unless it would replace a file unasked or
// one of the inputs.
int write_output(const std::string& out, const std::vector<uint8_t>& bytes,
                 ExportOverwrite overwrite) {
  const auto written =
      out == host::k_standard_stream
          ? host::write_standard_output(bytes)
          : host::write_file(out, bytes,
                             overwrite == ExportOverwrite::allow ? host::Overwrite::allow
                                                                 : host::Overwrite::refuse);
  if (!written) {
    host::print_error("luxo: " + written.error());
    return 1;
  }
  return 0;
}

int run_contact_sheet(const std::string& out, const std::vector<std::string>& files,
                      ExportOverwrite overwrite) {
  if (files.empty()) return usage_error("--contact-sheet=OUT.png needs picture files");
  if (auto twice = stdin_twice(files)) return usage_error(*twice);
  const bool to_stdout = out == host::k_standard_stream;
  if (!to_stdout && picture_export::picture_format_for(out) != PictureFormat::png)
    return usage_error(out + ": a contact sheet is a .png file");
  if (!to_stdout) {
    if (overwrite == ExportOverwrite::refuse && host::exists(out)) {
      host::print_error("luxo: " + out + ": file exists (use --force to replace it)");
      return 1;
    }
    const auto out_id = host::identity_of(out);
    for (const std::string& file : files) {
      if (out_id && out_id == host::identity_of(file)) {
        host::print_error("luxo: " + out + ": is the same file as the picture " + file);
        return 1;
      }
    }
  }
  struct Tile {
    picture_export::SheetEntry entry;
    std::string error;
  };
  std::vector<Tile> tiles(files.size());
  host::run_parallel(files.size(), [&](std::size_t i, std::size_t) {
    const auto picture = read_picture(files[i]);
    if (!picture) {
      tiles[i].error = picture.error();
      return;
    }
    tiles[i].entry = {files[i] == host::k_standard_stream ? "STDIN" : host::base_name(files[i]),
                      picture_export::sheet_thumbnail(picture->bytes)};
  });
  int status = 0;
  std::vector<picture_export::SheetEntry> entries;
  for (Tile& tile : tiles) {
    if (!tile.error.empty()) {
      host::print_error("luxo: " + tile.error);
      status = 1;
    } else {
      entries.push_back(std::move(tile.entry));
    }
  }
  if (entries.empty()) return 1;
  const auto png = picture_export::contact_sheet_png(entries);
  if (!png) {
    host::print_error("luxo: " + png.error());
    return 1;
  }
  return std::max(status, write_output(out, *png, overwrite));
}

int run_info(const std::vector<std::string>& files) {
  if (files.empty()) return usage_error("--info needs picture files");
  if (auto twice = stdin_twice(files)) return usage_error(*twice);
  int status = 0;
  bool first = true;
  for (const std::string& file : files) {
    const auto picture = read_picture(file);
    if (!picture) {
      host::print_error("luxo: " + picture.error());
      status = 1;
      continue;
    }
    host::print_output((first ? "" : "\n") +
                       picture_export::info_lines(file, picture_export::describe_picture(
                                                            picture->bytes, picture->length)));
    first = false;
  }
  host::flush_output();
  return status;
}

}  // namespace

std::vector<platform::OptionSpec> batch_option_specs() {
  return {{k_export, true}, {k_export_dir, true}, {k_format, true},       {k_force, false},
          {k_info, false},  {k_thumbnail, true},  {k_contact_sheet, true}};
}

std::vector<std::string> batch_option_names() {
  return {k_export, k_export_dir, k_info, k_thumbnail, k_contact_sheet};
}

std::string batch_usage() {
  return "  FILE...                 show the pictures at once (Space: next, Backspace:\n"
         "                          previous, ESC: the file screen of their folder)\n"
         "  DIR                     start at the file screen of DIR\n"
         "  --export=OUT FILE       write the picture file FILE to OUT (.pbm or .png) and end\n"
         "  --export-dir=DIR FILE...  write DIR/<FILE's base name>.png (or .pbm) for each FILE,\n"
         "                          in parallel; DIR is created when missing\n"
         "  --format=png|pbm        the export format (default: OUT's ending; png for\n"
         "                          --export-dir, pbm for standard output)\n"
         "  --force                 with --export and --export-dir: replace existing files\n"
         "  --info FILE...          print what each picture file holds, as key=value lines\n"
         "  --thumbnail=SIZE FILE OUT.png  a grey thumbnail whose larger side is SIZE\n"
         "                          (1 to 720) pixels\n"
         "  --contact-sheet=OUT.png FILE...  the thumbnails of the FILEs in a grid, each\n"
         "                          with its name\n"
         "  \"-\" as FILE is standard input, as OUT standard output\n";
}

bool batch_requested(const Options& options) {
  for (const std::string& name : batch_option_names()) {
    if (platform::find_option(options, name)) return true;
  }
  return false;
}

std::optional<std::string> stray_batch_option(const Options& options) {
  if (!batch_requested(options) && platform::find_option(options, k_force))
    return "--force needs --export or --export-dir";
  return std::nullopt;
}

std::string export_dir_output(const std::string& dir, const std::string& file,
                              PictureFormat format) {
  std::string name = file == host::k_standard_stream ? "STDIN" : host::base_name(file);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  std::string folder = dir;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name + (format == PictureFormat::png ? ".png" : ".pbm");
}

int run_batch(const Options& options, const std::vector<std::string>& args) {
  const auto* export_option = platform::find_option(options, k_export);
  const auto* dir_option = platform::find_option(options, k_export_dir);
  const bool info = platform::find_option(options, k_info) != nullptr;
  const auto* thumbnail_option = platform::find_option(options, k_thumbnail);
  const auto* sheet_option = platform::find_option(options, k_contact_sheet);
  if ((export_option ? 1 : 0) + (dir_option ? 1 : 0) + (info ? 1 : 0) + (thumbnail_option ? 1 : 0) +
          (sheet_option ? 1 : 0) >
      1)
    return usage_error(
        "--export, --export-dir, --info, --thumbnail and --contact-sheet cannot be combined");
  std::optional<PictureFormat> format;
  if (const auto* format_option = platform::find_option(options, k_format)) {
    if (format_option->value == "png") {
      format = PictureFormat::png;
    } else if (format_option->value == "pbm") {
      format = PictureFormat::pbm;
    } else {
      return usage_error("unknown format '" + format_option->value + "' (use png or pbm)");
    }
  }
  const auto overwrite =
      platform::find_option(options, k_force) ? ExportOverwrite::allow : ExportOverwrite::refuse;
  if (info) return run_info(args);
  if (thumbnail_option) return run_thumbnail(thumbnail_option->value, args, overwrite);
  if (sheet_option) {
    if (sheet_option->value.empty()) return usage_error("--contact-sheet needs OUT.png");
    return run_contact_sheet(sheet_option->value, args, overwrite);
  }
  if (dir_option) {
    if (dir_option->value.empty()) return usage_error("--export-dir needs a folder");
    return run_export_dir(dir_option->value, args, format.value_or(PictureFormat::png), overwrite);
  }
  if (args.size() != 1 || export_option->value.empty())
    return usage_error("--export=OUT needs exactly one picture file");
  return run_export(export_option->value, args.front(), overwrite, format);
}

}  // namespace viewer
