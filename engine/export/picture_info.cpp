#include "engine/export/picture_info.h"

#include <algorithm>
#include <string_view>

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

// A name as one line of printable ASCII: any other byte (a line break, an
// escape, a byte of a UTF-8 character) is "?", so that what a file or its
// header names can neither add lines to the output nor reach the terminal
// as a control sequence.
std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto ch = static_cast<unsigned char>(c);
    out += ch >= 32 && ch < 127 ? c : '?';
  }
  return out;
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
// before data_end, the bytes of a run wherever they are. Only bytes the file
// holds count as used, and only the rows filled from them: a run cut off by
// the end of the file stores ink where its bytes are missing.
void follow_runs(std::span<const uint8_t> bytes, PictureInfo& info) {
  const std::size_t length = std::min(bytes.size(), k_picture_counted_bytes);
  std::size_t p = info.data_start;
  std::size_t stored = 0;
  std::size_t from_data = 0;  // picture bytes stored from bytes of the file
  while (stored < k_picture_bytes && p < info.data_end) {
    const uint8_t h = byte_at(bytes, p++);
    const std::size_t n = h <= 127 ? h + 1u : 257u - h;
    const std::size_t taken = std::min(n, k_picture_bytes - stored);
    if (h <= 127) {
      from_data = stored + (p < length ? std::min(taken, length - p) : 0);
      p += taken;
    } else {
      from_data = p < length ? stored + taken : stored;
      ++p;
    }
    stored += taken;
  }
  info.complete = from_data >= k_picture_bytes;
  info.rows = static_cast<int>(from_data / k_row_bytes);
  info.data_bytes = std::min(p, std::max(length, info.data_start)) - info.data_start;
}

bool starts_with(std::span<const uint8_t> bytes, std::string_view signature, std::size_t at = 0) {
  if (bytes.size() < at + signature.size()) return false;
  return std::equal(signature.begin(), signature.end(), bytes.begin() + at,
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

uint32_t u32_le(std::span<const uint8_t> bytes, std::size_t at) {
  return byte_at(bytes, at) | byte_at(bytes, at + 1) << 8 | byte_at(bytes, at + 2) << 16 |
         static_cast<uint32_t>(byte_at(bytes, at + 3)) << 24;
}

// "BM" alone is too common a start: a BMP also has zero reserved bytes and
// one of the known sizes of its second header.
bool is_bmp(std::span<const uint8_t> bytes) {
  if (!starts_with(bytes, "BM") || u32_le(bytes, 6) != 0) return false;
  const uint32_t header = u32_le(bytes, 14);
  return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 ||
         header == 108 || header == 124;
}

}  // namespace

std::string foreign_format(std::span<const uint8_t> bytes) {
  using namespace std::string_view_literals;
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n"sv)) return "PNG";
  if (starts_with(bytes, "\xff\xd8\xff"sv)) return "JPEG";
  if (starts_with(bytes, "GIF87a"sv) || starts_with(bytes, "GIF89a"sv)) return "GIF";
  if (is_bmp(bytes)) return "BMP";
  if (starts_with(bytes, "II*\0"sv) || starts_with(bytes, "MM\0*"sv)) return "TIFF";
  if (starts_with(bytes, "RIFF"sv) && starts_with(bytes, "WEBP"sv, 8)) return "WebP";
  if (starts_with(bytes, "%PDF-"sv)) return "PDF";
  if (starts_with(bytes, "PK\x03\x04"sv) || starts_with(bytes, "PK\x05\x06"sv) ||
      starts_with(bytes, "PK\x07\x08"sv))
    return "ZIP";
  return {};
}

std::string foreign_text(const std::string& format) {
  return "this is a " + format + " file, not a MacPaint picture";
}

PictureInfo describe_picture(std::span<const uint8_t> file_bytes, uint64_t file_length) {
  PictureInfo info;
  info.header = byte_at(file_bytes, 0) != 0 || byte_at(file_bytes, 1) != 0;
  info.header_reason = info.header ? "bytes 0 and 1 are not both 0" : "bytes 0 and 1 are both 0";
  if (info.header) {
    const std::size_t n = std::min<std::size_t>(byte_at(file_bytes, 1), k_name_max);
    std::string name;
    for (std::size_t i = 0; i < n; ++i) name += static_cast<char>(byte_at(file_bytes, 2 + i));
    info.name = printable(name);
  }
  info.foreign = foreign_format(file_bytes);
  info.data_start = info.header ? k_header_data_start : k_plain_data_start;
  info.too_short = file_length <= info.data_start;
  find_data_end(file_bytes, info);
  follow_runs(file_bytes, info);
  const uint64_t used = info.data_start + info.data_bytes;
  info.trailing_bytes = file_length > used ? file_length - used : 0;
  return info;
}

std::string info_lines(const std::string& file, const PictureInfo& info) {
  std::string out = "file=" + printable(file) + "\n";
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
  // A file of another format is never whole as a picture: its kind is the
  // news, not where its bytes end.
  if (!info.foreign.empty()) return "warning: " + foreign_text(info.foreign);
  if (info.too_short) return "warning: too short to be a picture file; the picture is dark";
  if (!info.complete)
    return "warning: the data ends after row " + std::to_string(info.rows) + " of " +
           std::to_string(k_picture_height) + "; the rest is dark";
  return {};
}

}  // namespace picture_export
