/*
 * Turns the command line of a batch run into a list of jobs, runs them and reports on them.
 * parse_batch builds the jobs, refuse_clashes drops those whose outputs collide and decides
 * whether the others may run side by side, and convert_job tells by an input's first bytes whether
 * it goes to convert_image or through the printer-art conversion. Each job leaves its result in
 * its own JobOutcome. Messages about jobs are printed only after every job has run and the
 * replaced files have been committed, so they come out in the order of the jobs whatever order the
 * workers finished in.
 */
#include "converter/batch.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <functional>

#include "converter/conversion.h"
#include "converter/picture_writer.h"
#include "converter/render/glyph_shapes.h"
#include "converter/render/render_line.h"
#include "converter/render/shape_table.h"
#include "engine/backends/headless/headless_backend.h"
#include "engine/export/picture_export.h"
#include "engine/host/host_files.h"
#include "engine/host/output_clashes.h"
#include "engine/host/parallel.h"
#include "engine/platform/cp437.h"
#include "engine/platform/platform.h"

namespace converter {

namespace {

// Option names are kept without their leading dashes. batch_option_specs declares them and
// parse_batch looks them up through the same constants, so a renamed option stays in step in both;
// the usage text and the error messages spell the names out and must be changed by hand.
constexpr const char* k_sizing_option = "sizing";
constexpr const char* k_contrast_option = "contrast";
constexpr const char* k_out_dir_option = "out-dir";
constexpr const char* k_charset_option = "charset";
constexpr const char* k_fit_option = "fit";
constexpr const char* k_dither_option = "dither";
constexpr const char* k_invert_option = "invert";

// The contrasts in their numeric order, by the names the menu shows.
constexpr std::array<const char*, 5> k_contrast_names = {"soft", "normal", "enhanced", "crispy",
                                                         "solarized"};

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF: where char is signed, byte 0xE9 would otherwise arrive as -23.
std::string lower_case(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// The extension of a path's base name, without its dot; nothing when there
// is none (a leading dot starts a hidden name, not an extension).
std::optional<std::string> extension_of(const std::string& path) {
  // Taking the base name first keeps a dot in a folder name out of it: "out.d/pic" has no
  // extension.
  const std::string name = host::base_name(path);
  const std::size_t dot = name.find_last_of('.');
  // A dot at the end still gives an extension, the empty one: "pic." yields "", which pair_job
  // refuses, while "pic" yields nothing and gets .MAC added.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

// The bytes a job writes: the assembled picture file, or its export.
util::Result<std::vector<uint8_t>, std::string> output_bytes(std::span<const uint8_t> picture,
                                                             const BatchJob& job) {
  // The picture is only a view of bytes owned elsewhere, so the .MAC case copies it into a vector
  // of its own. The two exports can fail, and their error text is passed on to the caller, which
  // puts the output's name before it.
  switch (job.format) {
    case OutputFormat::mac:
      return std::vector<uint8_t>(picture.begin(), picture.end());
    case OutputFormat::png:
      return picture_export::export_picture(picture, picture_export::PictureFormat::png);
    case OutputFormat::pbm:
      return picture_export::export_picture(picture, picture_export::PictureFormat::pbm);
  }
  return util::fail(std::string("unknown output format"));
}

// The whole path is compared, so "-" is a stream while "./-" is an ordinary file.
bool is_stream(const std::string& path) {
  return path == host::k_standard_stream;
}

// The columns of the widest line that fall outside the picture's 576 pixels
// (wholly or in part), on the left and on the right, with the margin the
// conversion centres the lines with.
std::pair<int, int> cut_columns(const ConversionState& st) {
  // The same state that the conversion has just filled decides the cell width and margin here, so
  // this is meaningful only after a conversion and before the next one on that state.
  const bool squeezed = st.squeezed();
  const int width = squeezed ? render::k_cell_width_squeezed : render::k_cell_width_normal;
  const int left = squeezed ? st.left_margin_squeezed : st.left_margin_normal;
  const int columns = st.picture_columns;
  constexpr int k_right = k_strip_left + picture_export::k_picture_width;
  // Rounds up, so that a column lying partly outside counts as cut. If cells were 8 pixels wide
  // and the margin 20 pixels left of the strip, (20 + 7) / 8 = 3: columns 0 to 2 are cut, column 2
  // because its first 4 pixels are outside.
  const int first_inside = left >= k_strip_left ? 0 : (k_strip_left - left + width - 1) / width;
  // Rounds down, giving the number of columns that end inside the right edge. With the same
  // numbers (576 + 20) / 8 = 74, so a line of 80 columns loses 6 on the right.
  const int past_inside = (k_right - left) / width;
  // The limits matter for short lines: one of 2 columns reports 2 cut on the left in the example,
  // not 3. The inner max keeps a column already counted on the left from being counted again on
  // the right.
  return {std::min(columns, first_inside),
          std::max(0, columns - std::max(first_inside, past_inside))};
}

// "1 line", "2 lines".
std::string counted(uint64_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// What a conversion left out of the picture or changed, as warnings.
std::vector<std::string> conversion_warnings(const ConversionState& st) {
  std::vector<std::string> warnings;
  const int limit = st.squeezed() ? k_picture_lines_squeezed : k_picture_lines_normal;
  if (st.picture_lines > limit)
    warnings.push_back("left out " + counted(st.picture_lines - limit, "line") + " from line " +
                       std::to_string(limit + 1) + " (a picture holds " + std::to_string(limit) +
                       " lines)");
  // Both sides go into one warning, so a line cut on one side alone is reported with a 0 for the
  // other.
  const auto [left, right] = cut_columns(st);
  if (left + right > 0)
    warnings.push_back("cut " + counted(left, "column") + " on the left and " +
                       std::to_string(right) + " on the right (the line is " +
                       counted(st.picture_columns, "column") + " wide)");
  // Bytes are folded only when no charset is read.
  const uint64_t high = st.charset != Charset::bytes ? 0 : st.picture_high_bytes;
  // convert_job finds this warning again by its first word, "folded ", to add the UTF-8 hint. If
  // the wording changes here, the test there must change too, or the hint silently disappears.
  if (high > 0)
    warnings.push_back("folded " + counted(high, "byte") + " of 128 or more to seven bits");
  if (st.charset != Charset::bytes && st.picture_unknown_chars > 0)
    warnings.push_back("drew " + counted(st.picture_unknown_chars, "character") +
                       " without a shape as \"?\" (" + std::string(to_string(st.charset)) + ")");
  return warnings;
}

// Appended to the warning about folded bytes when they are UTF-8.
constexpr const char* k_utf8_hint = "; the file looks like UTF-8: try --charset=utf-8";

// The hint looks at the first 4 MiB of a file at most: enough to tell
// UTF-8 from code page 437 art, and the warning costs a few milliseconds
// where a whole 60 MB file of mixed art would take about as long as its
// conversion.
constexpr std::size_t k_utf8_sample_bytes = std::size_t{4} << 20;

// True when the bytes that read() gives, to its end (0) or to the first
// k_utf8_sample_bytes, are UTF-8 as read strictly, every byte part of a
// character (one cut by the sample's end counts as whole). The folded
// bytes then were the bytes of characters other than ASCII.
bool looks_like_utf8(const std::function<std::size_t(std::span<uint8_t>)>& read) {
  constexpr std::size_t k_piece = 1 << 16;
  constexpr std::size_t k_longest = 4;  // the bytes of a character at most
  // The spare room at the end holds the start of a character carried over from the last piece.
  // That is at most 3 bytes, since a character of 4 bytes would be whole.
  std::vector<uint8_t> buffer(k_piece + k_longest);
  std::size_t carried = 0;  // a character that the last piece cut, moved to the front
  for (std::size_t looked = 0;; looked += k_piece) {
    // Each read counts as a full piece however little it gave, so the loop makes at most 4 MiB /
    // 64 KiB = 64 reads.
    if (looked >= k_utf8_sample_bytes) return true;
    // Reads in behind the carried bytes, so the character that was cut lies in one piece again.
    const std::size_t got = read(std::span<uint8_t>(buffer.data() + carried, k_piece));
    // At the end of the input nothing more can complete a carried character, so a file that stops
    // in the middle of one is not taken for UTF-8.
    if (got == 0) return carried == 0;
    const std::string_view text(reinterpret_cast<const char*>(buffer.data()), carried + got);
    std::size_t at = 0;
    while (at < text.size()) {
      // Runs of ASCII, eight bytes at a time.
      if (at + 8 <= text.size()) {
        // memcpy reads the eight bytes without needing them aligned. The mask tests the high bit
        // of each byte, so the byte order of the machine makes no difference.
        uint64_t eight = 0;
        std::memcpy(&eight, text.data() + at, 8);
        if ((eight & 0x8080808080808080ull) == 0) {
          at += 8;
          continue;
        }
      }
      const platform::Utf8Char c = platform::next_utf8(text.substr(at));
      // An invalid sequence settles the answer at once, but one that merely runs out of bytes
      // stops the scan of this piece and waits for the next read.
      if (!c.valid) {
        if (!c.cut_short) return false;
        break;
      }
      at += c.length;
    }
    // If a piece ends after two bytes of a three-byte character, those two move to the front and
    // the next read starts at offset 2. When everything was consumed this is 0 and nothing moves.
    carried = text.size() - at;
    std::memmove(buffer.data(), buffer.data() + at, carried);
  }
}

// What a job did, for its progress line.
struct JobSummary {
  // Stays empty for printer art, and run_batch goes by that to print either the image's size or
  // the count of lines and columns.
  std::optional<image::ImageKind> image;  // the input was an image of this kind
  // The size of the source image as decoded, not of the picture it was fitted to.
  int width = 0;
  int height = 0;
};

// The kind of image a file or standard input holds, by its first bytes.
image::ImageKind kind_of_input(const host::FileContents& contents,
                               const std::shared_ptr<const host::FileReader>& file) {
  // Without a file the input came from standard input and its bytes are already in memory.
  if (!file) return image::image_kind_of(contents.bytes);
  std::array<uint8_t, image::k_sniff_bytes> head{};
  const auto got = file->read_at(0, head);
  // Only the bytes really read are examined, as a file may be shorter than the sample. A failed
  // read counts as no image, so the input goes on to the printer-art path.
  return got ? image::image_kind_of(std::span(head).first(*got)) : image::ImageKind::none;
}

// Decodes, dithers and writes an image input.
util::Result<std::vector<std::string>, std::string> convert_image(
    const BatchJob& job, const BatchRequest& request, host::FileContents contents,
    image::ImageKind kind, JobSummary& summary, host::Replacements* replacements) {
  // The length is tested rather than the size of the bytes, because for a file convert_job has
  // filled in only the length so far.
  if (contents.length > k_max_batch_image_bytes)
    return util::fail(job.input + ": too large (more than 256 MB)");
  if (!is_stream(job.input)) {
    // A file is read whole only here, once it is known to be an image; standard input was read
    // before its kind could be told.
    auto read = host::read_file(job.input, k_max_batch_image_bytes);
    if (!read) return util::fail(read.error());
    contents = std::move(*read);
  }
  auto picture = image::image_picture(contents.bytes, kind, request.image, header_name(job.input));
  if (!picture) return util::fail(job.input + ": " + picture.error());
  // Filled in before the write; if the write fails, run_batch prints the error and leaves the
  // summary unused.
  summary.image = kind;
  summary.width = picture->source_width;
  summary.height = picture->source_height;
  auto bytes_out = output_bytes(picture->file, job);
  if (!bytes_out) return util::fail(job.output + ": " + bytes_out.error());
  const auto overwrite = request.shared.force ? host::Overwrite::allow : host::Overwrite::refuse;
  auto written = is_stream(job.output)
                     ? host::write_standard_output(*bytes_out)
                     : host::write_file(job.output, *bytes_out, overwrite, replacements);
  if (!written) return util::fail(written.error());
  return std::vector<std::string>{};
}

// Runs one job from reading to writing and returns its warnings, or the error that stopped it.
// Checks that need no conversion come first, so a refused output or an oversized file costs
// little. The state is changed only for printer art; an image leaves it as the last job did.
util::Result<std::vector<std::string>, std::string> convert_job(ConversionState& st,
                                                                const BatchJob& job,
                                                                const BatchRequest& request,
                                                                JobSummary& summary,
                                                                host::Replacements* replacements) {
  const bool force = request.shared.force;
  const bool from_stdin = is_stream(job.input);
  const bool to_stdout = is_stream(job.output);
  // A missing or unreadable input fails with the host's own reason ("no
  // such file or directory", "permission denied").
  host::FileContents contents;
  // Stays null for standard input. The sniffing, the choice between convert_file and
  // convert_bytes, and the UTF-8 look below all tell the two kinds of input apart by this.
  std::shared_ptr<const host::FileReader> file;
  if (from_stdin) {
    // Kept up to the size of an image; printer art is held to its own
    // limit below.
    auto read = host::read_standard_input(k_max_batch_image_bytes);
    if (!read) return util::fail(read.error());
    contents = std::move(*read);
  } else {
    auto opened = host::FileReader::open(job.input);
    if (!opened) return util::fail(opened.error());
    file = std::move(*opened);
    // Only the length is set for a file; its bytes stay empty, and the art conversion reads
    // through the reader instead.
    contents.length = file->length();
  }
  if (!to_stdout && !force && host::exists(job.output))
    return util::fail(job.output + ": exists (use --force to replace it)");
  if (const image::ImageKind kind = kind_of_input(contents, file); kind != image::ImageKind::none) {
    // Lets go of this reader first, since convert_image opens the file again by its name.
    file.reset();
    return convert_image(job, request, std::move(contents), kind, summary, replacements);
  }
  // Before any of a file is read.
  if (contents.length > k_max_batch_input_bytes)
    return util::fail(job.input + ": too large (more than 64 MB)");
  const std::string name = header_name(job.input);
  if (auto converted =
          file ? convert_file(st, file, name) : convert_bytes(st, contents.bytes, name);
      !converted)
    return util::fail(job.input + ": " + std::string(to_string(converted.error())));
  // Must follow the conversion and come before the state is used for another job, because the
  // picture is taken from the state.
  auto bytes_out = output_bytes(picture_bytes(st), job);
  if (!bytes_out) return util::fail(job.output + ": " + bytes_out.error());
  // The existence test above spares a useless conversion, but the file may appear while the job
  // runs, so the write is told to refuse as well.
  const auto overwrite = force ? host::Overwrite::allow : host::Overwrite::refuse;
  auto written = to_stdout ? host::write_standard_output(*bytes_out)
                           : host::write_file(job.output, *bytes_out, overwrite, replacements);
  if (!written) return util::fail(written.error());
  // Warnings are gathered only after a successful write; a job that fails reports its error alone.
  auto warnings = conversion_warnings(st);
  // The input is looked at a second time only if bytes were folded, so plain ASCII art does not
  // pay for it.
  if (st.charset == Charset::bytes && st.picture_high_bytes > 0) {
    const bool utf8 =
        file ? looks_like_utf8([&file, pos = uint64_t{0}](std::span<uint8_t> out) mutable {
          // The lambda keeps its own position and starts again at 0, apart from what the
          // conversion has read. A read error counts as the end of the file: the picture is
          // already written, and only the wording of a warning depends on this.
          const std::size_t got = file->read_at(pos, out).value_or(0);
          pos += got;
          return got;
        })
             : looks_like_utf8([&contents, pos = std::size_t{0}](std::span<uint8_t> out) mutable {
                 // At the end of the bytes this gives 0, which is how looks_like_utf8 learns that
                 // the input is over.
                 const std::size_t got = std::min(out.size(), contents.bytes.size() - pos);
                 std::memcpy(out.data(), contents.bytes.data() + pos, got);
                 pos += got;
                 return got;
               });
    if (utf8) {
      for (std::string& warning : warnings) {
        if (warning.starts_with("folded ")) warning += k_utf8_hint;
      }
    }
  }
  return warnings;
}

// The result of one job, written by the worker that runs it and read after all have finished. A
// refused job never sets done, which starts out as a success without warnings, so refusal has to
// be tested first.
struct JobOutcome {
  std::optional<std::string> refusal;  // the job does not run
  util::Result<std::vector<std::string>, std::string> done = std::vector<std::string>{};
  int lines = 0;
  int columns = 0;
  JobSummary summary;
};

// Refuses the jobs whose output is one of the run's inputs or the output of
// an earlier job. True when the jobs may run in any order: no output is
// read as an input by another job.
bool refuse_clashes(const std::vector<BatchJob>& jobs, std::vector<JobOutcome>& outcomes) {
  std::vector<host::BatchFiles> files;
  for (const BatchJob& job : jobs) files.push_back({job.input, job.output});
  // The clashes are read by index, one for each job in the order of the jobs.
  const std::vector<host::OutputClash> clashes = host::output_clashes(files);
  bool independent = true;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const host::OutputClash& clash = clashes[i];
    if (clash.same_file_as_input) {
      outcomes[i].refusal =
          jobs[i].output + ": is the same file as the input " + *clash.same_file_as_input;
    } else if (clash.first_writer) {
      outcomes[i].refusal = jobs[i].output + ": already written by this run";
    } else if (clash.named_as_input) {
      // The job still runs, but the jobs then go one after another in the order given, so that a
      // later job can read what an earlier one wrote.
      independent = false;
    }
  }
  return independent;
}

}  // namespace

std::string_view to_string(OutputFormat format) {
  switch (format) {
    case OutputFormat::mac:
      return "mac";
    case OutputFormat::png:
      return "png";
    case OutputFormat::pbm:
      return "pbm";
  }
  return "?";
}

// Takes one digit from 0 to 4 or a name in any case. A name's place in k_contrast_names is its
// number, so "Crispy" gives 3 and the order of that array must not change. "05" and an empty value
// match neither and give nothing.
std::optional<int> contrast_named(const std::string& value) {
  if (value.size() == 1 && value[0] >= '0' && value[0] <= '4') return value[0] - '0';
  const std::string name = lower_case(value);
  for (std::size_t i = 0; i < k_contrast_names.size(); ++i) {
    if (name == k_contrast_names[i]) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Chooses the format by OUT's extension in any case and keeps the path as typed: "pic.PNG" is
// written as PNG under that name, and "pic" becomes "pic.MAC". Standard output has no extension to
// go by and is given the .MAC format.
util::Result<BatchJob, std::string> pair_job(const std::string& input, const std::string& output) {
  if (is_stream(output)) return BatchJob{input, output, OutputFormat::mac};
  const std::optional<std::string> given = extension_of(output);
  // Must come before the next test, which would otherwise turn an empty name into a file called
  // ".MAC".
  if (host::base_name(output).empty()) return util::fail(output + ": OUT must name a picture file");
  if (!given) return BatchJob{input, output + ".MAC", OutputFormat::mac};
  const std::string extension = lower_case(*given);
  if (extension == "mac") return BatchJob{input, output, OutputFormat::mac};
  if (extension == "png") return BatchJob{input, output, OutputFormat::png};
  if (extension == "pbm") return BatchJob{input, output, OutputFormat::pbm};
  return util::fail(output + ": OUT must name a picture file (.MAC, .png or .pbm)");
}

std::vector<platform::OptionSpec> batch_option_specs() {
  // The flag says whether the option takes a value. It is false for the two that parse_batch and
  // batch_requested merely look for, and true for those whose value is read.
  return platform::with_batch_option_specs({{k_convert_option, false},
                                            {k_sizing_option, true},
                                            {k_contrast_option, true},
                                            {k_out_dir_option, true},
                                            {k_charset_option, true},
                                            {k_fit_option, true},
                                            {k_dither_option, true},
                                            {k_invert_option, false}});
}

std::string batch_usage() {
  return "Batch conversion (no menu, nothing shown):\n"
         "  --convert IN OUT [IN OUT ...]  convert printer-art files to picture files\n"
         "  --convert --out-dir=DIR IN ... write DIR/<IN's base name>.MAC for each IN\n"
         "  --sizing=normal|squeezed       120 or 180 text lines a picture (normal)\n"
         "  --contrast=NAME|0..4           soft (0), normal (1, default), enhanced (2),\n"
         "                                 crispy (3), solarized (4); names in any case\n"
         "  --charset=utf-8|cp437          read the text as UTF-8 or code page 437:\n"
         "                                 Braille, blocks and box drawing by their\n"
         "                                 shapes, a column a character (default: bytes,\n"
         "                                 high bit folded)\n"
         "  --force                        replace existing output files\n"
         "  --jobs=N                       convert N files at once (default: the CPUs the\n"
         "                                 program may use; 1: one at a time)\n"
         "  --quiet                        no warnings and no progress, only errors\n"
         "  An IN that is an image (PNG, JPEG, GIF, WebP, TIFF, BMP, PNM or PAM, told\n"
         "  by its content) is dithered to a picture:\n"
         "  --fit=contain|cover|stretch    the whole image on white (default), the\n"
         "                                 page filled and cut at the centre, or both\n"
         "                                 sides stretched to the page\n"
         "  --dither=METHOD                atkinson (default), floyd-steinberg,\n"
         "                                 ordered (8x8 Bayer) or threshold\n"
         "  --invert                       the image as a negative\n"
         "  OUT: .MAC (added when OUT has no extension), or .png/.pbm for the picture\n"
         "  as the viewer shows it; the folder of --out-dir is created when missing\n"
         "  \"-\" as IN is standard input, as OUT standard output";
}

bool batch_requested(const std::vector<platform::ProgramOption>& options) {
  return platform::find_option(options, k_convert_option) != nullptr;
}

std::optional<std::string> stray_batch_option(const std::vector<platform::ProgramOption>& options) {
  if (batch_requested(options)) return std::nullopt;
  // Returns in its first round: without --convert the first option present is enough for a
  // refusal, and no options at all is fine.
  for (const auto& option : options) return "--" + option.name + " needs --convert";
  return std::nullopt;
}

// Options are checked before the names, and the first error ends the parse. An option that is
// absent leaves the default of BatchRequest in place. No file is opened here.
util::Result<BatchRequest, std::string> parse_batch(
    const std::vector<platform::ProgramOption>& options, const std::vector<std::string>& args) {
  BatchRequest request;
  if (const auto* sizing = platform::find_option(options, k_sizing_option)) {
    if (sizing->value == to_string(Sizing::normal)) {
      request.sizing = Sizing::normal;
    } else if (sizing->value == to_string(Sizing::squeezed)) {
      request.sizing = Sizing::squeezed;
    } else {
      return util::fail("unknown sizing '" + sizing->value + "' (use normal or squeezed)");
    }
  }
  if (const auto* contrast = platform::find_option(options, k_contrast_option)) {
    const auto named = contrast_named(contrast->value);
    if (!named)
      return util::fail("bad --contrast=" + contrast->value +
                        " (use soft, normal, enhanced, crispy, solarized or 0 to 4)");
    request.contrast = *named;
  }
  if (const auto* charset = platform::find_option(options, k_charset_option)) {
    const auto named = charset_named(charset->value);
    if (!named) return util::fail("unknown charset '" + charset->value + "' (use utf-8 or cp437)");
    request.charset = *named;
  }
  if (const auto* fit = platform::find_option(options, k_fit_option)) {
    const auto named = image::fit_named(lower_case(fit->value));
    if (!named)
      return util::fail("unknown fit '" + fit->value + "' (use contain, cover or stretch)");
    request.image.fit = *named;
  }
  if (const auto* dither = platform::find_option(options, k_dither_option)) {
    const auto named = image::dither_named(lower_case(dither->value));
    if (!named)
      return util::fail("unknown dither '" + dither->value +
                        "' (use atkinson, floyd-steinberg, ordered or threshold)");
    request.image.dither = *named;
  }
  request.image.invert = platform::find_option(options, k_invert_option) != nullptr;
  auto shared = platform::parse_batch_options(options);
  if (!shared) return util::fail(shared.error());
  request.shared = *shared;
  if (args.empty())
    return util::fail(std::string("--convert needs IN OUT pairs or --out-dir=DIR and INs"));
  // With an output folder every name is an input; otherwise the names are taken in pairs and an
  // odd count is an error. For "a b c" the message names c as the one without OUT.
  if (const auto* out_dir = platform::find_option(options, k_out_dir_option)) {
    request.out_dir = out_dir->value;
    for (const auto& input : args)
      request.jobs.push_back({input, output_in_dir(out_dir->value, input)});
  } else {
    if (args.size() % 2 != 0)
      return util::fail("--convert needs IN OUT pairs: " + args.back() + " has no OUT");
    for (std::size_t i = 0; i < args.size(); i += 2) {
      auto job = pair_job(args[i], args[i + 1]);
      if (!job) return util::fail(job.error());
      request.jobs.push_back(std::move(*job));
    }
  }
  // Counts the jobs that use "-" on one side, the side being given as a pointer to the member.
  // Standard input can be read through only once, and two pictures on standard output would run
  // into each other.
  const auto streams = [&](auto member) {
    return std::count_if(request.jobs.begin(), request.jobs.end(),
                         [&](const BatchJob& job) { return is_stream(job.*member); });
  };
  if (streams(&BatchJob::input) > 1)
    return util::fail(std::string("\"-\" (standard input) can be an IN only once"));
  if (streams(&BatchJob::output) > 1)
    return util::fail(std::string("\"-\" (standard output) can be an OUT only once"));
  return request;
}

// Gives a name of at most k_name_max characters. A path that fits is kept with its folders; a
// longer one is cut to its base name, and that to its first k_name_max characters. Were the limit
// 10, "art/long/pic.txt" would become "pic.txt". If a long path has no base name, its last
// k_name_max characters are used.
std::string header_name(const std::string& input) {
  if (is_stream(input)) return "STDIN";
  if (!input.empty() && input.size() <= k_name_max) return input;
  std::string name = host::base_name(input);
  if (name.empty()) name = input.substr(input.size() > k_name_max ? input.size() - k_name_max : 0);
  return name.substr(0, k_name_max);
}

std::string output_in_dir(const std::string& dir, const std::string& input) {
  return host::output_in_folder(dir, input, ".MAC");
}

int run_batch(ConversionState& st, const BatchRequest& request) {
  platform::apply_batch_options(request.shared);
  // Built once on this thread before any worker starts, so that no conversion meets a half-built
  // table.
  render::build_shape_table();
  if (request.out_dir) {
    // A folder that cannot be used ends the run before any job starts, with one message instead of
    // one for each job.
    if (auto ready = host::prepare_folder(*request.out_dir); !ready) {
      const bool create = ready.error().error == host::FolderError::cannot_create;
      host::print_error("vorn: " + *request.out_dir +
                        (create ? ": cannot create the output folder: "
                                : ": cannot write in the output folder: ") +
                        ready.error().reason);
      return 1;
    }
  }
  const std::vector<BatchJob>& jobs = request.jobs;
  std::vector<JobOutcome> outcomes(jobs.size());
  const bool independent = refuse_clashes(jobs, outcomes);
  // Replaced files are flushed to the disk together, then put in place;
  // not when a job reads another's output, which must be in place first.
  host::Replacements replacements;
  // A null pointer tells write_file that there is no group of replacements to join.
  host::Replacements* const batch = independent ? &replacements : nullptr;
  const auto convert = [&](ConversionState& state, std::size_t i) {
    if (outcomes[i].refusal) return;
    outcomes[i].done = convert_job(state, jobs[i], request, outcomes[i].summary, batch);
    // Copied out at once because the next job on this state overwrites them. For an image they are
    // left from earlier work, but then the progress line prints the image's size instead.
    outcomes[i].lines = state.picture_lines;
    outcomes[i].columns = state.picture_columns;
  };
  if (independent && jobs.size() > 1) {
    // One platform and state per worker: a conversion draws on its own
    // (unshown) screen and assembles the picture in its own buffers.
    const std::size_t workers = std::min(host::worker_count(), jobs.size());
    // Declared before the states, so it is destroyed after them: each state is built on a platform
    // from this list. Holding both through pointers keeps their addresses fixed while the vectors
    // grow.
    std::vector<std::unique_ptr<platform::Platform>> platforms;
    std::vector<std::unique_ptr<ConversionState>> states;
    for (std::size_t w = 0; w < workers; ++w) {
      platforms.push_back(platform::headless_twin(st.platform));
      states.push_back(std::make_unique<ConversionState>(*platforms.back()));
      states.back()->sizing = request.sizing;
      states.back()->contrast = request.contrast;
      states.back()->charset = request.charset;
    }
    // Job i writes only to outcomes[i], and worker w uses only states[w], so neither needs a lock.
    host::run_parallel(jobs.size(), [&](std::size_t i, std::size_t w) { convert(*states[w], i); });
  } else {
    st.sizing = request.sizing;
    st.contrast = request.contrast;
    st.charset = request.charset;
    for (std::size_t i = 0; i < jobs.size(); ++i) convert(st, i);
  }
  // Runs once all jobs are done. A file that cannot be put in place turns its job's success into a
  // failure before anything is reported.
  for (const auto& failed : replacements.commit()) {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      // An error the job already has is kept. A refused job with the same output may match here
      // too, but its refusal is printed in preference.
      if (jobs[i].output == failed.path && outcomes[i].done)
        outcomes[i].done = util::fail(failed.message);
    }
  }
  std::size_t failed = 0;
  // A failed job does not stop the rest; every job gets either its error or its warnings and
  // progress line.
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const JobOutcome& outcome = outcomes[i];
    if (outcome.refusal || !outcome.done) {
      host::print_error("vorn: " + (outcome.refusal ? *outcome.refusal : outcome.done.error()));
      ++failed;
      continue;
    }
    for (const std::string& warning : *outcome.done)
      host::print_warning("vorn: " + jobs[i].input + ": warning: " + warning);
    const JobSummary& summary = outcome.summary;
    host::print_progress("vorn: " + jobs[i].input + " -> " + jobs[i].output + " (" +
                         (summary.image ? std::string(image::to_string(*summary.image)) + " " +
                                              std::to_string(summary.width) + " x " +
                                              std::to_string(summary.height)
                                        : std::to_string(outcome.lines) + " lines, " +
                                              std::to_string(outcome.columns) + " columns") +
                         ")");
  }
  // The exit status is 1 if even one job failed. With 5 jobs and 2 failures the closing line reads
  // "3 of 5 converted, 2 failed"; a single job has said it all in its own message.
  if (failed == 0) return 0;
  // After the messages, the last line says how many failed.
  if (jobs.size() > 1)
    host::print_error("vorn: " + std::to_string(jobs.size() - failed) + " of " +
                      std::to_string(jobs.size()) + " converted, " + std::to_string(failed) +
                      " failed");
  return 1;
}

}  // namespace converter
