/*
 * Runs the command-line modes that export, describe or shrink picture files without the viewing
 * screens. run_batch turns options and arguments into one BatchRequest through parse_batch,
 * applies the shared settings, then hands the request to the runner of its mode. The runners rely
 * on what parse_batch has checked, such as the number of files, and report an exit status: 0 for
 * success, 1 when a file or an output failed, 2 for a wrong command line. The folder export and
 * the contact sheet spread their files over worker threads and keep results in slots by index, so
 * messages come out in the order of the arguments.
 */
#include "viewer/batch.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "engine/export/contact_sheet.h"
#include "engine/export/picture_info.h"
#include "engine/export/thumbnail.h"
#include "engine/host/host_files.h"
#include "engine/host/output_clashes.h"
#include "engine/host/output_file.h"
#include "engine/host/parallel.h"
#include "viewer/export.h"

namespace viewer {

namespace {

constexpr const char* k_export = "export";
constexpr const char* k_export_dir = "export-dir";
constexpr const char* k_format = "format";
constexpr const char* k_info = "info";
constexpr const char* k_thumbnail = "thumbnail";
constexpr const char* k_contact_sheet = "contact-sheet";
constexpr int k_usage_status = 2;
// From this many files on, a terminal shows how far an export has come.
constexpr std::size_t k_progress_files = 20;

using picture_export::PictureFormat;
using Options = std::vector<platform::ProgramOption>;

// Prints the message and hands back status 2, so that a runner can report and leave in one return
// statement.
int usage_error(const std::string& message) {
  host::print_error("luxo: " + message);
  return k_usage_status;
}

// Standard input can be read only once.
std::optional<std::string> stdin_twice(const std::vector<std::string>& files) {
  // Only the exact stream name is counted: the same ordinary file given twice passes here, and for
  // a folder export refuse_clashes deals with it.
  if (std::count(files.begin(), files.end(), host::k_standard_stream) > 1)
    return std::string("\"-\" (standard input) can be given only once");
  return std::nullopt;
}

// One file of a folder export. failed may be set at three points: by refuse_clashes before the
// run, by run_jobs, and after the commit of the replacements. Once it is set the later steps leave
// the job alone, so the first reason is the one printed.
struct DirJob {
  std::string input;
  std::string output;
  std::string message;  // a failure, or a warning
  bool failed = false;
};

// Marks the jobs that must not run: a second job for the same output, and
// an output that is the same file as one of the inputs.
void refuse_clashes(std::vector<DirJob>& jobs) {
  // Built in the order of jobs, so that clashes[i] speaks of jobs[i] and first_writer can be used
  // as an index into jobs.
  std::vector<host::BatchFiles> files;
  for (const DirJob& job : jobs) files.push_back({job.input, job.output});
  const std::vector<host::OutputClash> clashes = host::output_clashes(files);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    DirJob& job = jobs[i];
    // For example a/X.MAC and b/X.MAC exported to the same folder both map to X.png there: the
    // first job keeps the output, the second is refused and its message names a/X.MAC. This reason
    // wins when the output also equals an input.
    if (const auto first = clashes[i].first_writer) {
      job.failed = true;
      job.message = job.output + ": already written by this run for " + jobs[*first].input;
    } else if (const auto& input = clashes[i].same_file_as_input) {
      job.failed = true;
      job.message = job.output + ": is the same file as the picture " + *input;
    }
  }
}

// "2223 of 2224 exported, 1 failed".
std::string export_count(std::size_t exported, std::size_t failed, std::size_t total) {
  // total is passed separately because during a run the two counts do not yet add up to it: after
  // 13 of 40 jobs it may read "12 of 40 exported, 1 failed".
  return "luxo: " + std::to_string(exported) + " of " + std::to_string(total) + " exported" +
         (failed ? ", " + std::to_string(failed) + " failed" : "");
}

// Exports the jobs in parallel and records each outcome in its own job. A worker writes only to
// jobs[i], so the jobs need no lock; the two counters are shared and do. The vector must not grow
// or shrink meanwhile, since the workers hold references into it.
void run_jobs(std::vector<DirJob>& jobs, PictureFormat format, ExportOverwrite overwrite,
              host::Replacements& replacements) {
  // Counted and shown under one lock, so that the line never goes back.
  std::size_t exported = 0;
  std::size_t failed = 0;
  std::mutex progress_mutex;
  const bool show_progress = jobs.size() >= k_progress_files && host::is_terminal_stderr();
  host::run_parallel(jobs.size(), [&](std::size_t i, std::size_t) {
    DirJob& job = jobs[i];
    // A job refused earlier writes nothing but is still counted below, so exported and failed
    // together reach the total at the end.
    if (!job.failed) {
      auto done = export_one(job.output, job.input, format, overwrite, &replacements);
      job.failed = !done;
      // Success carries a text too: a warning, or an empty string when there is nothing to tell.
      // failed tells the two kinds of message apart.
      job.message = done ? *done : done.error();
    }
    const std::lock_guard lock(progress_mutex);
    // The conditional yields the counter itself, not a copy, so the increment reaches whichever of
    // the two was chosen.
    ++(job.failed ? failed : exported);
    if (show_progress) host::print_status(export_count(exported, failed, jobs.size()));
  });
  if (show_progress) host::end_status();
}

// Exports files into a folder in this order: check the arguments, prepare the folder, name the
// outputs, refuse clashes, run, commit, report. Clashes must be settled before the run, because
// parallel jobs with one output would otherwise compete for it. One failed file does not stop the
// others, but makes the status 1.
int run_export_dir(const std::string& dir, const std::vector<std::string>& files,
                   PictureFormat format, ExportOverwrite overwrite) {
  if (files.empty()) return usage_error("--export-dir=DIR needs picture files");
  if (auto twice = stdin_twice(files)) return usage_error(*twice);
  if (auto ready = host::prepare_folder(dir); !ready) {
    const bool create = ready.error().error == host::FolderError::cannot_create;
    host::print_error(
        "luxo: " + dir +
        (create ? ": cannot create the export folder: " : ": cannot write in the export folder: ") +
        ready.error().reason);
    return 1;
  }
  std::vector<DirJob> jobs;
  for (const std::string& file : files)
    jobs.push_back({file, export_dir_output(dir, file, format), {}, false});
  refuse_clashes(jobs);
  // Replaced files are flushed to the disk together, then put in place.
  host::Replacements replacements;
  // All workers have finished when this returns, so the commit below sees every replacement they
  // handed over.
  run_jobs(jobs, format, overwrite, replacements);
  for (const auto& failed : replacements.commit()) {
    // Only the job that wrote it: another job of that output was refused.
    for (DirJob& job : jobs) {
      if (job.output != failed.path || job.failed) continue;
      job.failed = true;
      job.message = failed.message;
    }
  }
  // Counted afresh rather than taken from run_jobs: a job that counted as exported there may have
  // failed since, in the commit.
  std::size_t failed = 0;
  for (const DirJob& job : jobs) {
    if (job.failed) ++failed;
    if (job.message.empty()) continue;
    // A file that was written has a warning for its message.
    if (job.failed)
      host::print_error("luxo: " + job.message);
    else
      host::print_warning("luxo: " + job.message);
  }
  // After the messages, the last line says how many failed.
  if (failed == 0) return 0;
  host::print_error(export_count(jobs.size() - failed, failed, jobs.size()));
  return 1;
}

// SIZE of --thumbnail=SIZE: 1 to 720.
std::optional<int> thumbnail_size(const std::string& text) {
  // The limit is tested before each digit is added, so a long number cannot overflow: "72000"
  // stops at its last digit, when size is 7200. "7200" gets through the loop, as size is still 720
  // at its last digit, and is refused by the test at the end. An empty text leaves 0 and is
  // refused there as well; leading zeros do no harm.
  int size = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9' || size > picture_export::k_max_thumbnail_size) return std::nullopt;
    size = size * 10 + (ch - '0');
  }
  if (size < 1 || size > picture_export::k_max_thumbnail_size) return std::nullopt;
  return size;
}

// Expects args to hold exactly FILE and OUT, which parse_batch has checked. Whatever can be
// refused by looking at the names and the existing files is refused before the picture is read.
int run_thumbnail(int size, const std::vector<std::string>& args, ExportOverwrite overwrite) {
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
    // Under refuse an existing output has already returned above, so this matters with --force,
    // which would otherwise replace the picture by its own thumbnail. Standard input is compared
    // too, for the case where it is redirected from OUT.
    const auto out_id = host::identity_of(out);
    const auto in_id =
        in == host::k_standard_stream ? host::identity_of_standard_input() : host::identity_of(in);
    // Testing out_id first is needed: two empty optionals compare equal, so an output without an
    // identity would match an input without one.
    if (out_id && out_id == in_id) return fail(out + ": is the same file as the picture " + in);
  }
  const auto picture = read_picture(in);
  if (!picture) return fail(picture.error());
  // A file manager shows its own icon for a file that has no thumbnail,
  // which says more than a tile of noise or a black one.
  const auto info = picture_export::describe_picture(picture->bytes, picture->length);
  // A recognized foreign format is reported ahead of the length, as it names the real cause when
  // both hold.
  if (!info.foreign.empty()) return fail(in + ": " + picture_export::foreign_text(info.foreign));
  if (info.too_short) return fail(in + ": too short to be a picture file");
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

// Draws one PNG grid from many files. Wrong arguments and clashes end the run before anything is
// read; after that an unreadable file costs only its own cell or place, and the sheet is still
// written with status 1.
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
      const auto in_id = file == host::k_standard_stream ? host::identity_of_standard_input()
                                                         : host::identity_of(file);
      // The output is checked against each input, since replacing it would destroy that picture.
      // As in run_thumbnail, an empty out_id must not count as a match.
      if (out_id && out_id == in_id) {
        host::print_error("luxo: " + out + ": is the same file as the picture " + file);
        return 1;
      }
    }
  }
  // The grid is laid out before any picture is read: a file that cannot be
  // opened is one line now and left out; standard input is read now, once.
  int status = 0;
  std::vector<std::string> shown;
  std::optional<PictureBytes> standard_input;
  for (const std::string& file : files) {
    std::optional<std::string> failure;
    if (file == host::k_standard_stream) {
      // standard_input is filled exactly when "-" goes into shown; the tile code below relies on
      // that when it dereferences the optional.
      auto picture = read_picture(file);
      if (picture)
        standard_input = std::move(*picture);
      else
        failure = picture.error();
    } else if (auto readable = host::read_file(file, 0); !readable) {
      failure = readable.error();
    }
    if (failure) {
      host::print_error("luxo: " + *failure);
      status = 1;
    } else {
      // The order of shown is the order of the cells, and its size fixes the grid. It must not
      // change once the sheet is being written.
      shown.push_back(file);
    }
  }
  // Every failure has been printed by now, and the output has not been created yet, so a run
  // without a readable file leaves it alone.
  if (shown.empty()) return 1;
  auto output = host::OutputFile::create(
      out, overwrite == ExportOverwrite::allow ? host::Overwrite::allow : host::Overwrite::refuse);
  if (!output) {
    host::print_error("luxo: " + output.error());
    return 1;
  }
  host::OutputFile& file = **output;
  // The sink is noexcept, so an exception leaving it would end the program. Running out of memory
  // is therefore turned into false, the same answer as a failed write.
  const format::PngSink sink = [&file](std::span<const uint8_t> piece) noexcept {
    try {
      return file.write(piece).ok();
    } catch (const std::bad_alloc&) {
      return false;
    }
  };
  // The thumbnails of a few rows of the grid at a time, read and reduced on
  // all cores; a file that fails now (gone since) is a blank cell.
  const auto entries = [&](std::size_t first, std::size_t count) {
    struct Tile {
      picture_export::SheetEntry entry;
      std::string error;
      std::string foreign;
    };
    // Given its full size beforehand, so each worker can fill its own tile without moving the
    // others.
    std::vector<Tile> tiles(count);
    host::run_parallel(count, [&](std::size_t i, std::size_t) {
      const std::string& name = shown[first + i];
      const bool is_stdin = name == host::k_standard_stream;
      // Set before the picture is read, so that a cell whose file fails still carries its name.
      tiles[i].entry.name = is_stdin ? "STDIN" : host::base_name(name);
      const auto picture =
          is_stdin ? util::Result<PictureBytes, std::string>(*standard_input) : read_picture(name);
      if (!picture) {
        tiles[i].error = picture.error();
        return;
      }
      tiles[i].foreign = picture_export::foreign_format(picture->bytes);
      tiles[i].entry.thumbnail = picture_export::sheet_thumbnail(picture->bytes);
    });
    std::vector<picture_export::SheetEntry> batch;
    for (std::size_t i = 0; i < count; ++i) {
      Tile& tile = tiles[i];
      // A failed tile is still added to the batch: leaving it out would shift the later cells and
      // return fewer entries than asked for.
      if (!tile.error.empty()) {
        host::print_error("luxo: " + tile.error);
        status = 1;
      }
      if (!tile.foreign.empty())
        host::print_warning("luxo: " + shown[first + i] +
                            ": warning: " + picture_export::foreign_text(tile.foreign));
      batch.push_back(std::move(tile.entry));
    }
    return batch;
  };
  // Enough rows at once to keep every core busy, and no more.
  const std::size_t band_rows = (host::worker_count() * 4 + picture_export::k_sheet_columns - 1) /
                                picture_export::k_sheet_columns;
  // band_rows is rounded up to whole rows: with 8 workers and, say, 5 columns, (32 + 4) / 5 gives
  // 7 rows, or 35 thumbnails at a time. The output is finished only if the encoder succeeded.
  auto written = picture_export::write_contact_sheet(shown.size(), band_rows, entries, sink);
  if (written) written = file.finish();
  if (!written) {
    // The reason the file could not be written, rather than the encoder's.
    host::print_error("luxo: " + file.failure().value_or(written.error()));
    return 1;
  }
  // May be 1 although the sheet is complete, when some file was left out or became a blank cell.
  return status;
}

// Prints one block of lines per readable file. A file that fails is reported and skipped, and the
// status remembers it.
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
    // Cleared only after a block was printed, so the blank line stands between blocks and never at
    // the top, even when the first files fail.
    first = false;
  }
  // Output that could not be written makes the status 1 even if every picture was read.
  if (auto written = host::finish_output(); !written) {
    host::print_error("luxo: " + written.error());
    return 1;
  }
  return status;
}

}  // namespace

// The flag beside each name says whether the option takes a value; --info is the one here that
// stands alone, its files being plain arguments.
std::vector<platform::OptionSpec> batch_option_specs() {
  return platform::with_batch_option_specs({{k_export, true},
                                            {k_export_dir, true},
                                            {k_format, true},
                                            {k_info, false},
                                            {k_thumbnail, true},
                                            {k_contact_sheet, true}});
}

// The options that choose a mode. --format is left out because it only adjusts one, so giving it
// does not by itself request a batch run.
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
         "  --force                 in the batch modes (--export, --export-dir,\n"
         "                          --thumbnail, --contact-sheet): replace existing files\n"
         "  --jobs=N                --export-dir and --contact-sheet read N files at once\n"
         "                          (default: the CPUs the program may use; 1: one at a\n"
         "                          time)\n"
         "  --quiet                 in the batch modes: no warnings and no progress, only\n"
         "                          errors\n"
         "  --info FILE...          print what each picture file holds, as key=value lines\n"
         "  --thumbnail=SIZE FILE OUT.png  a grey thumbnail whose larger side is SIZE\n"
         "                          (1 to 720) pixels\n"
         "  --contact-sheet=OUT.png FILE...  the thumbnails of the FILEs in a grid, each\n"
         "                          with its name\n"
         "  \"-\" as FILE is standard input (also to show it), as OUT standard output\n";
}

bool batch_requested(const Options& options) {
  for (const std::string& name : batch_option_names()) {
    if (platform::find_option(options, name)) return true;
  }
  return false;
}

// Returns the message for a shared batch option given without a mode, or nothing when the options
// fit together. Only the first such option is named.
std::optional<std::string> stray_batch_option(const Options& options) {
  if (batch_requested(options)) return std::nullopt;
  if (platform::find_option(options, platform::k_force_option))
    return "--force needs --export, --export-dir, --thumbnail or --contact-sheet";
  for (const char* name : {platform::k_jobs_option, platform::k_quiet_option}) {
    if (platform::find_option(options, name))
      return std::string("--") + name +
             " needs a batch mode (--export, --export-dir, --info, --thumbnail or "
             "--contact-sheet)";
  }
  return std::nullopt;
}

// The jobs get their output names here before anything runs, which lets refuse_clashes compare the
// final names, ending included.
std::string export_dir_output(const std::string& dir, const std::string& file,
                              PictureFormat format) {
  return host::output_in_folder(dir, file, format == PictureFormat::png ? ".png" : ".pbm");
}

// Builds the request or returns the message of the first problem found. The checks on the number
// of arguments are preconditions of the runners, which index into files without testing again.
util::Result<BatchRequest, std::string> parse_batch(const Options& options,
                                                    const std::vector<std::string>& args) {
  const auto* export_option = platform::find_option(options, k_export);
  const auto* dir_option = platform::find_option(options, k_export_dir);
  const bool info = platform::find_option(options, k_info) != nullptr;
  const auto* thumbnail_option = platform::find_option(options, k_thumbnail);
  const auto* sheet_option = platform::find_option(options, k_contact_sheet);
  // Counts the modes asked for: --info with --export gives 2 and is refused. None at all passes
  // here and is caught by the last branch below.
  if ((export_option ? 1 : 0) + (dir_option ? 1 : 0) + (info ? 1 : 0) + (thumbnail_option ? 1 : 0) +
          (sheet_option ? 1 : 0) >
      1)
    return util::fail(std::string(
        "--export, --export-dir, --info, --thumbnail and --contact-sheet cannot be combined"));
  BatchRequest request;
  // Without --format the field stays empty, which is not the same as png: run_batch fills in png
  // for a folder, while a single export passes the empty choice on to run_export.
  if (const auto* format_option = platform::find_option(options, k_format)) {
    if (format_option->value == "png") {
      request.format = PictureFormat::png;
    } else if (format_option->value == "pbm") {
      request.format = PictureFormat::pbm;
    } else {
      return util::fail("unknown format '" + format_option->value + "' (use png or pbm)");
    }
  }
  auto shared = platform::parse_batch_options(options);
  if (!shared) return util::fail(shared.error());
  request.shared = *shared;
  request.files = args;
  if (info) {
    request.mode = BatchMode::info;
  } else if (thumbnail_option) {
    if (args.size() != 2) return util::fail(std::string("--thumbnail=SIZE needs FILE and OUT.png"));
    const auto size = thumbnail_size(thumbnail_option->value);
    if (!size) return util::fail("bad --thumbnail=" + thumbnail_option->value + " (use 1 to 720)");
    request.mode = BatchMode::thumbnail;
    request.thumbnail_size = *size;
  } else if (sheet_option) {
    if (sheet_option->value.empty())
      return util::fail(std::string("--contact-sheet needs OUT.png"));
    request.mode = BatchMode::contact_sheet;
    request.target = sheet_option->value;
  } else if (dir_option) {
    if (dir_option->value.empty()) return util::fail(std::string("--export-dir needs a folder"));
    request.mode = BatchMode::export_dir;
    request.target = dir_option->value;
  } else {
    // Also reached when no mode was given, hence the test of export_option before its value is
    // used. Exactly one argument is required because run_batch takes files.front().
    if (!export_option || args.size() != 1 || export_option->value.empty())
      return util::fail(std::string("--export=OUT needs exactly one picture file"));
    request.mode = BatchMode::export_one;
    request.target = export_option->value;
  }
  return request;
}

int run_batch(const Options& options, const std::vector<std::string>& args) {
  const auto request = parse_batch(options, args);
  if (!request) return usage_error(request.error());
  // Must come before the runners start, so that settings such as --jobs and --quiet hold for the
  // whole run.
  platform::apply_batch_options(request->shared);
  const auto overwrite = request->shared.force ? ExportOverwrite::allow : ExportOverwrite::refuse;
  const std::vector<std::string>& files = request->files;
  switch (request->mode) {
    case BatchMode::info:
      return run_info(files);
    case BatchMode::thumbnail:
      return run_thumbnail(request->thumbnail_size, files, overwrite);
    case BatchMode::contact_sheet:
      return run_contact_sheet(request->target, files, overwrite);
    case BatchMode::export_dir:
      return run_export_dir(request->target, files, request->format.value_or(PictureFormat::png),
                            overwrite);
    case BatchMode::export_one:
      return run_export(request->target, files.front(), overwrite, request->format);
  }
  // Each case above returns, so only a mode without a case gets here.
  return k_usage_status;
}

}  // namespace viewer
