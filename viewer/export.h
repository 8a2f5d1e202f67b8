// luxo --export=OUT FILE [--force] [--format=pbm|png]: writes the picture in
// FILE, as the engine unpacks and shows it, to OUT as a PBM (P4, 1 = black
// ink) or as a 1-bit grayscale PNG, by OUT's ending or --format. "-" as FILE
// is standard input, as OUT standard output (PBM unless --format says png).
#pragma once

#include <optional>
#include <string>

#include "engine/export/picture_export.h"
#include "engine/host/host_files.h"
#include "engine/util/result.h"

namespace viewer {

enum class ExportOverwrite { refuse, allow };

// The format of an export: --format when given (it must agree with OUT's
// ending), else OUT's ending; PBM for standard output.
util::Result<picture_export::PictureFormat, std::string> export_format(
    const std::string& out_path, std::optional<picture_export::PictureFormat> format);

// A picture file read for an export: its first 65,536 bytes and its length.
struct PictureBytes {
  std::vector<uint8_t> bytes;
  uint64_t length = 0;
};
util::Result<PictureBytes, std::string> read_picture(const std::string& in_path);

// Writes one export without printing anything: the warning for a picture
// that is not whole (empty when it is), or the one-line failure. Safe to run
// in several threads at once. Given a batch of replacements, a file that
// replaces another is put in place by the batch's commit.
util::Result<std::string, std::string> export_one(const std::string& out_path,
                                                  const std::string& in_path,
                                                  picture_export::PictureFormat format,
                                                  ExportOverwrite overwrite,
                                                  host::Replacements* replacements = nullptr);

// Reads FILE (its first 65,534 bytes count, as for the viewer's loads),
// loads it through the engine into two fresh buffers and writes OUT through
// a temporary file, never replacing an existing OUT unless overwrite is
// allow (--force), nor the picture file itself. Returns the exit status: 0
// when OUT is written (with a warning on stderr for a picture whose data
// ends before its last row); 2 (a usage error) after a one-line message on
// stderr when OUT has no known format; 1 after one when OUT exists or
// cannot be written, or when FILE is missing, unreadable or not a regular
// file, leaving no partial OUT behind. Needs no screen.
int run_export(const std::string& out_path, const std::string& in_path, ExportOverwrite overwrite,
               std::optional<picture_export::PictureFormat> format = std::nullopt);

}  // namespace viewer
