#include "viewer/export.h"

#include "engine/export/picture_export.h"
#include "engine/host/host_files.h"

namespace viewer {

namespace {

constexpr int k_usage_status = 2;

int fail(const std::string& message) {
  host::print_error("luxo: " + message);
  return 1;
}

}  // namespace

int run_export(const std::string& out_path, const std::string& in_path, ExportOverwrite overwrite) {
  const std::optional<picture_export::PictureFormat> picture_format =
      picture_export::picture_format_for(out_path);
  if (!picture_format) {
    fail(out_path + ": the export name must end in .pbm or .png");
    return k_usage_status;
  }
  if (overwrite == ExportOverwrite::refuse && host::exists(out_path))
    return fail(out_path + ": file exists (use --force to replace it)");

  const auto contents = host::read_file(in_path, picture_export::k_picture_read_bytes);
  if (!contents) return fail(contents.error());
  const auto encoded = picture_export::export_picture(contents->bytes, *picture_format);
  if (!encoded) return fail(encoded.error());
  const auto written = host::write_file(
      out_path, *encoded,
      overwrite == ExportOverwrite::allow ? host::Overwrite::allow : host::Overwrite::refuse);
  if (!written) return fail(written.error());
  return 0;
}

}  // namespace viewer
