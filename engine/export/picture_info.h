// What a picture file holds as the engine reads it: whether it has a
// MacBinary header and why, where its packed data ends and why, how many
// rows that data fills before it ends, and what is left over. For
// `luxo --info` and for the warnings of the batch export.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace picture_export {

struct PictureInfo {
  bool header = false;
  std::string header_reason;    // the test of bytes 0 and 1
  std::string name;             // from the header, when there is one
  std::size_t data_start = 0;   // 512 or 640
  std::size_t data_end = 0;     // where a run header is no longer read
  std::string data_end_reason;  // the rule that set data_end
  std::size_t data_bytes = 0;   // packed bytes the unpacking used
  int rows = 0;                 // rows filled from the data, at most 720
  bool complete = false;        // all 720 rows came from the data
  uint64_t trailing_bytes = 0;  // bytes of the file after the last one used
  bool too_short = false;       // the file ends before its packed data starts
  std::string foreign;          // "PNG", "JPEG", ...: a file of another format
};

// The format whose signature the file begins with ("PNG", "JPEG", "GIF",
// "BMP", "TIFF", "WebP", "PDF", "ZIP"), or nothing. None of them can begin a
// picture file, whose byte 0 is 0.
std::string foreign_format(std::span<const uint8_t> file_bytes);

// Reads the file's bytes (all of them or its first 65,536) with the
// engine's rules; file_length is the whole file's length.
PictureInfo describe_picture(std::span<const uint8_t> file_bytes, uint64_t file_length);

// The lines of `luxo --info` for one file: "key=value", each ending in a
// line feed.
std::string info_lines(const std::string& file, const PictureInfo& info);

// The warning of an export for a file of another format or a picture that
// is not whole, or nothing.
std::string incomplete_warning(const PictureInfo& info);

// "this is a PNG file, not a MacPaint picture".
std::string foreign_text(const std::string& format);

}  // namespace picture_export
