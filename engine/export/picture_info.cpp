/*
 * Walks a picture file's header and packed runs without producing any pixels, and reports what it
 * finds as text. describe_picture decides whether there is a header, which fixes where the data
 * starts; find_data_end then sets where it ends, and follow_runs counts rows and bytes between the
 * two. info_lines and incomplete_warning only format the finished PictureInfo.
 */
#include "engine/export/picture_info.h"

#include <algorithm>

#include "engine/export/picture_export.h"

namespace picture_export {

namespace {

constexpr std::size_t k_row_bytes = 72;
constexpr std::size_t k_picture_bytes = k_row_bytes * k_picture_height;
constexpr std::size_t k_plain_data_start = 512;
constexpr std::size_t k_header_data_start = 640;
constexpr std::size_t k_header_bytes = 128;
constexpr std::size_t k_name_max = 63;

// Reading past the end gives 0, so short and empty files need no length checks in the callers.
uint8_t byte_at(std::span<const uint8_t> bytes, std::size_t at) {
  return at < bytes.size() ? bytes[at] : 0;
}

// Where the data ends, by the header's data fork length, in the engine's
// 16-bit arithmetic.
void find_data_end(std::span<const uint8_t> bytes, PictureInfo& info) {
  // The cap of 65,534 keeps the length within 16 bits, so the cast loses nothing.
  const auto length = static_cast<uint16_t>(std::min(bytes.size(), k_picture_counted_bytes));
  info.data_end = length;
  if (!info.header) {
    info.data_end_reason = "no header: the data runs to the end of the file";
    return;
  }
  // The length is stored high byte first: 0x20, 0x00 gives 8192 + 128 = 8320. In a file of 8400
  // bytes the data ends there; from 8576 bytes on, the first test below lets it run to the end of
  // the file.
  const auto fork_end =
      static_cast<uint16_t>(byte_at(bytes, 85) * 256 + byte_at(bytes, 86) + k_header_bytes);
  const std::string d = "the header's data fork ends at " + std::to_string(fork_end);
  if (static_cast<uint16_t>(fork_end + 256) <= length) {
    info.data_end_reason = d + ", 256 bytes or more before the end of the file: to the end";
  } else if (fork_end <= 1024) {
    info.data_end_reason = d + ", not beyond offset 1024: to the end of the file";
  } else if (fork_end <= length) {
    info.data_end = fork_end;
    info.data_end_reason = d + ", inside the file and near its end: there";
  } else {
    info.data_end_reason = d + ", beyond the end of the file: to the end of the file";
  }
}

// Follows the runs as the engine unpacks them: a header byte is read only
// before data_end, the bytes of a run wherever they are.
void follow_runs(std::span<const uint8_t> bytes, PictureInfo& info) {
  std::size_t p = info.data_start;
  std::size_t stored = 0;
  while (stored < k_picture_bytes && p < info.data_end) {
    const uint8_t h = byte_at(bytes, p++);
    // Up to 127, h announces h + 1 literal bytes; above that, the single next byte is repeated 257
    // - h times, so 254 means 3 copies.
    if (h <= 127) {
      const std::size_t n = h + 1u;
      stored += n;
      // The run that fills the bitmap uses only the bytes that fit: with 51,838 of 51,840 stored,
      // a run of 10 moves p by 2.
      p += std::min(n, k_picture_bytes - (stored - n));
    } else {
      stored += 257u - h;
      ++p;
    }
  }
  info.complete = stored >= k_picture_bytes;
  // A partly filled row is not counted: 100 stored bytes are 1 row.
  info.rows = static_cast<int>(std::min(stored, k_picture_bytes) / k_row_bytes);
  info.data_bytes = p - info.data_start;
}

}  // namespace

PictureInfo describe_picture(std::span<const uint8_t> file_bytes, uint64_t file_length) {
  PictureInfo info;
  info.header = byte_at(file_bytes, 0) != 0 || byte_at(file_bytes, 1) != 0;
  info.header_reason = info.header ? "bytes 0 and 1 are not both 0" : "bytes 0 and 1 are both 0";
  if (info.header) {
    const std::size_t n = std::min<std::size_t>(byte_at(file_bytes, 1), k_name_max);
    for (std::size_t i = 0; i < n; ++i) {
      const uint8_t ch = byte_at(file_bytes, 2 + i);
      info.name += ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?';
    }
  }
  info.data_start = info.header ? k_header_data_start : k_plain_data_start;
  info.too_short = file_length <= info.data_start;
  // The order matters: this needs info.header, and follow_runs needs the data_end set here.
  find_data_end(file_bytes, info);
  follow_runs(file_bytes, info);
  const uint64_t used = info.data_start + info.data_bytes;
  // The used count can pass the end of a short file; the unsigned subtraction would then wrap.
  info.trailing_bytes = file_length > used ? file_length - used : 0;
  return info;
}

std::string info_lines(const std::string& file, const PictureInfo& info) {
  std::string out = "file=" + file + "\n";
  out += std::string("header=") + (info.header ? "yes" : "no") + "\n";
  out += "header_reason=" + info.header_reason + "\n";
  if (info.header) out += "name=" + info.name + "\n";
  out += "data_start=" + std::to_string(info.data_start) + "\n";
  out += "data_end=" + std::to_string(info.data_end) + "\n";
  out += "data_end_reason=" + info.data_end_reason + "\n";
  out += "data_bytes=" + std::to_string(info.data_bytes) + "\n";
  out += "rows=" + std::to_string(info.rows) + "\n";
  out += std::string("complete=") + (info.complete ? "yes" : "no") + "\n";
  out += "trailing_bytes=" + std::to_string(info.trailing_bytes) + "\n";
  return out;
}

std::string incomplete_warning(const PictureInfo& info) {
  // Tested first, because a file this short is incomplete as well.
  if (info.too_short) return "warning: too short to be a picture file; the picture is dark";
  if (!info.complete)
    return "warning: the data ends after row " + std::to_string(info.rows) + " of " +
           std::to_string(k_picture_height) + "; the rest is dark";
  return {};
}

}  // namespace picture_export
