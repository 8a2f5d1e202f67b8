/*
 * Converts one picture file to PBM or PNG. run_export settles the format first, so a usage error
 * is found before a file is touched, then calls export_one and prints what it returns. export_one
 * does the checks, reading, encoding and writing in that order and prints nothing itself: its
 * result is either a failure text or a warning, empty for a whole picture.
 */
#include "viewer/export.h"

#include "engine/export/picture_info.h"
#include "engine/host/host_files.h"

namespace viewer {

namespace {

bool is_stream(const std::string& path) {
  return path == host::k_standard_stream;
}

constexpr int k_usage_status = 2;

// Returns the status of a failed file, so that a caller can print and return in one statement.
int fail(const std::string& message) {
  host::print_error("luxo: " + message);
  return 1;
}

std::string format_name(picture_export::PictureFormat format) {
  return format == picture_export::PictureFormat::png ? "png" : "pbm";
}

}  // namespace

util::Result<picture_export::PictureFormat, std::string> export_format(
    const std::string& out_path, std::optional<picture_export::PictureFormat> format) {
  if (is_stream(out_path)) return format.value_or(picture_export::PictureFormat::pbm);
  const auto by_name = picture_export::picture_format_for(out_path);
  // An unknown ending passes only with --format: "out.dat" and png gives PNG, "out.png" and pbm is
  // refused below, and "out.png" alone gives PNG.
  if (!by_name && !format)
    return util::fail(out_path + ": the export name must end in .pbm or .png");
  if (by_name && format && *by_name != *format)
    return util::fail(out_path + ": the name does not end in ." + format_name(*format) +
                      " as --format asks");
  return by_name ? *by_name : *format;
}

util::Result<PictureBytes, std::string> read_picture(const std::string& in_path) {
  auto contents = is_stream(in_path)
                      ? host::read_standard_input(picture_export::k_picture_read_bytes)
                      : host::read_file(in_path, picture_export::k_picture_read_bytes);
  if (!contents) return util::fail(contents.error());
  // The length is kept apart from the bytes because it can exceed what was read; export_one needs
  // it to describe the picture.
  return PictureBytes{contents->bytes.to_vector(), contents->length};
}

util::Result<std::string, std::string> export_one(const std::string& out_path,
                                                  const std::string& in_path,
                                                  picture_export::PictureFormat format,
                                                  ExportOverwrite overwrite,
                                                  host::Replacements* replacements) {
  const bool to_stdout = is_stream(out_path);
  if (!to_stdout) {
    if (overwrite == ExportOverwrite::refuse && host::exists(out_path))
      return util::fail(out_path + ": file exists (use --force to replace it)");
    // Compares the files themselves, not their names, since two paths can lead to one file. This
    // matters with --force, where an existing output gets past the test above.
    const auto out_id = host::identity_of(out_path);
    const auto in_id =
        is_stream(in_path) ? host::identity_of_standard_input() : host::identity_of(in_path);
    // out_id is tested first because two empty optionals compare equal, which would refuse a new
    // output whenever the input had no identity either.
    if (out_id && out_id == in_id)
      return util::fail(out_path + ": is the same file as the picture " + in_path);
  }
  const auto picture = read_picture(in_path);
  if (!picture) return util::fail(picture.error());
  const auto encoded = picture_export::export_picture(picture->bytes, format);
  if (!encoded) return util::fail(encoded.error());
  // The overwrite choice is passed on to the write as well, for a file that appears after the test
  // above.
  const auto written =
      to_stdout ? host::write_standard_output(*encoded)
                : host::write_file(out_path, *encoded,
                                   overwrite == ExportOverwrite::allow ? host::Overwrite::allow
                                                                       : host::Overwrite::refuse,
                                   replacements);
  if (!written) return util::fail(written.error());
  const std::string warning = picture_export::incomplete_warning(
      picture_export::describe_picture(picture->bytes, picture->length));
  return warning.empty() ? warning : in_path + ": " + warning;
}

int run_export(const std::string& out_path, const std::string& in_path, ExportOverwrite overwrite,
               std::optional<picture_export::PictureFormat> format) {
  // A name that asks for no known format is a usage error.
  const auto chosen = export_format(out_path, format);
  if (!chosen) {
    // The 1 that fail returns is dropped here, as a usage error has its own status.
    fail(chosen.error());
    return k_usage_status;
  }
  const auto done = export_one(out_path, in_path, *chosen, overwrite);
  if (!done) return fail(done.error());
  // A warning leaves the status at 0, since the output was written.
  if (!done->empty()) host::print_warning("luxo: " + *done);
  return 0;
}

}  // namespace viewer
