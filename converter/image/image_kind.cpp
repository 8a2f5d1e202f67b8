/*
 * Tells an image file's kind from its leading bytes, reads the width and height its header
 * declares, and checks netpbm files for a sound header and enough pixel data, all without decoding
 * a picture. image_kind_of matches signatures first and the looser text headers last; its answer
 * is the kind that declared_size needs to choose which fields to read. netpbm_fault stands apart:
 * it parses the header again with netpbm_header and hands it to pixels_complete. The parsers keep
 * no state beyond a position passed by reference, which moves forward through the header.
 */
#include "converter/image/image_kind.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace image {
namespace {

// The length is tested before the compare, so a short head gives false instead of a read past its
// end.
bool starts_with(std::span<const uint8_t> head, std::string_view magic, std::size_t at = 0) {
  return head.size() >= at + magic.size() &&
         std::memcmp(head.data() + at, magic.data(), magic.size()) == 0;
}

// Does no bounds check: the caller must know that four bytes exist from at. Bytes 80 02 00 00 give
// 640.
uint32_t little32(std::span<const uint8_t> head, std::size_t at) {
  return uint32_t{head[at]} | uint32_t{head[at + 1]} << 8 | uint32_t{head[at + 2]} << 16 |
         uint32_t{head[at + 3]} << 24;
}

// A Windows or OS/2 bitmap: "BM", then at offset 14 one of the sizes its
// info header comes in.
bool is_bmp(std::span<const uint8_t> head) {
  // The size field takes bytes 14 to 17, hence the 18.
  if (!starts_with(head, "BM") || head.size() < 18) return false;
  static constexpr uint32_t k_header_sizes[] = {12, 16, 40, 52, 56, 64, 108, 124};
  return std::find(std::begin(k_header_sizes), std::end(k_header_sizes), little32(head, 14)) !=
         std::end(k_header_sizes);
}

bool netpbm_space(uint8_t ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Skips blanks and "#" comments of a netpbm header; true when at least one
// blank was there.
bool skip_blanks(std::span<const uint8_t> head, std::size_t& at) {
  const std::size_t start = at;
  while (at < head.size()) {
    if (netpbm_space(head[at])) {
      ++at;
    } else if (head[at] == '#') {
      while (at < head.size() && head[at] != '\n' && head[at] != '\r') ++at;
    } else {
      break;
    }
  }
  // Only the movement of at is tested, so a comment separates two numbers as well as a blank does.
  return at > start;
}

// Accepts one to nine digits without a leading zero, so "640" passes while "0", "007" and a
// ten-digit number fail. This strictness keeps ordinary text that begins like a netpbm file from
// being taken for one.
bool positive_number(std::span<const uint8_t> head, std::size_t& at) {
  const std::size_t start = at;
  while (at < head.size() && head[at] >= '0' && head[at] <= '9') ++at;
  return at > start && at - start <= 9 && !(at - start > 1 && head[start] == '0') &&
         !(at - start == 1 && head[start] == '0');
}

// "P1" to "P6", a blank, the width, a blank and the height.
bool is_pnm(std::span<const uint8_t> head) {
  if (head.size() < 3 || head[0] != 'P' || head[1] < '1' || head[1] > '6') return false;
  std::size_t at = 2;
  if (!skip_blanks(head, at) || !positive_number(head, at)) return false;
  if (!skip_blanks(head, at) || !positive_number(head, at)) return false;
  // A head that stops right after the height still counts, because the head may be only the start
  // of a file. "P4 8 8x" is refused.
  return at == head.size() || netpbm_space(head[at]) || head[at] == '#';
}

// "P7", a line end, then a header of keyword lines ("WIDTH 10").
bool is_pam(std::span<const uint8_t> head) {
  if (!starts_with(head, "P7\n") && !starts_with(head, "P7\r\n")) return false;
  static constexpr std::string_view k_keywords[] = {"WIDTH",    "HEIGHT", "DEPTH", "MAXVAL",
                                                    "TUPLTYPE", "ENDHDR", "#"};
  // Steps over "P7" and its line end, which is one or two characters long.
  std::size_t at = head[2] == '\n' ? 3 : 4;
  while (at < head.size() && netpbm_space(head[at])) ++at;
  return std::any_of(std::begin(k_keywords), std::end(k_keywords),
                     [&](std::string_view k) { return starts_with(head, k, at); });
}

// The number after a PAM header keyword ("WIDTH 640"), in the header.
std::optional<uint64_t> pam_field(std::string_view header, std::string_view keyword) {
  // A keyword counts only at the start of a line and with a blank after it. In "# WIDTH 5"
  // followed by the line "WIDTH 640" the first match is passed over and the second gives 640.
  std::size_t at = 0;
  while ((at = header.find(keyword, at)) != std::string_view::npos) {
    const bool line_start = at == 0 || header[at - 1] == '\n';
    // Moving on before the tests makes each search start further along, so a rejected match cannot
    // be found again.
    at += keyword.size();
    if (!line_start || at >= header.size() || (header[at] != ' ' && header[at] != '\t')) continue;
    while (at < header.size() && (header[at] == ' ' || header[at] == '\t')) ++at;
    uint64_t value = 0;
    std::size_t digits = 0;
    // Twelve digits at most keep the value below 10^12, far from overflow; digits beyond them are
    // ignored.
    while (at < header.size() && header[at] >= '0' && header[at] <= '9' && digits < 12) {
      value = value * 10 + uint64_t(header[at++] - '0');
      ++digits;
    }
    if (digits > 0) return value;
  }
  return std::nullopt;
}

// The byte order of PNG; as with little32, the caller checks the length.
uint32_t big32(std::span<const uint8_t> file, std::size_t at) {
  return uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 | uint32_t{file[at + 2]} << 8 |
         uint32_t{file[at + 3]};
}

// A number of a netpbm header, as large as it is written (held at 10^12).
std::optional<uint64_t> netpbm_number(std::span<const uint8_t> file, std::size_t& at) {
  uint64_t value = 0;
  const std::size_t start = at;
  while (at < file.size() && file[at] >= '0' && file[at] <= '9') {
    // Clamping at each digit keeps the product within 64 bits, so an absurdly long number stays
    // huge instead of wrapping round to a small size.
    value = std::min<uint64_t>(value * 10 + uint64_t(file[at] - '0'), 1'000'000'000'000);
    ++at;
  }
  if (at == start) return std::nullopt;
  return value;
}

// The header of a PBM, PGM or PPM ("P1" to "P6"): its sizes, the largest
// sample value, and where its pixels start.
struct NetpbmHeader {
  char format = 0;  // '1' to '6'
  uint64_t width = 0;
  uint64_t height = 0;
  uint64_t maxval = 1;
  std::size_t pixels_at = 0;
};
std::optional<NetpbmHeader> netpbm_header(std::span<const uint8_t> file) {
  if (file.size() < 3 || file[0] != 'P' || file[1] < '1' || file[1] > '6') return std::nullopt;
  NetpbmHeader header;
  header.format = static_cast<char>(file[1]);
  std::size_t at = 2;
  skip_blanks(file, at);
  const auto width = netpbm_number(file, at);
  skip_blanks(file, at);
  const auto height = netpbm_number(file, at);
  if (!width || !height) return std::nullopt;
  header.width = *width;
  header.height = *height;
  // The two bitmap formats have no maximum value in their header, so theirs stays at 1.
  if (header.format != '1' && header.format != '4') {
    skip_blanks(file, at);
    const auto maxval = netpbm_number(file, at);
    // A missing value is an error only if other bytes stand in its place. For a file that is just
    // "P5 4 4" the sizes are still returned, and pixels_at lands on the end of the file.
    if (!maxval && at < file.size()) return std::nullopt;
    header.maxval = maxval.value_or(255);  // a file cut before it has no pixels
  }
  // One blank ends the header.
  header.pixels_at = std::min(at + 1, file.size());
  return header;
}

// True when the file holds as many pixels as its header declares.
bool pixels_complete(const NetpbmHeader& header, std::span<const uint8_t> file) {
  const uint64_t channels = header.format == '3' || header.format == '6' ? 3 : 1;
  const uint64_t samples = header.width * header.height * channels;
  const std::span<const uint8_t> pixels = file.subspan(header.pixels_at);
  switch (header.format) {
    case '4':
      // Rows are padded to whole bytes: a width of 10 takes 2 bytes a row, so 3 rows need 6.
      return pixels.size() >= (header.width + 7) / 8 * header.height;
    case '5':
    case '6':
      // A maximum above 255 means two bytes a sample: 4 x 2 pixels of format 6 are 24 samples and
      // then need 48 bytes.
      return pixels.size() >= samples * (header.maxval > 255 ? 2 : 1);
    case '1': {
      // Plain PBM: each 0 or 1 is a pixel, blanks between them optional.
      uint64_t count = 0;
      for (std::size_t at = 0; at < pixels.size() && count < samples; ++at) {
        if (pixels[at] == '#') {
          while (at < pixels.size() && pixels[at] != '\n' && pixels[at] != '\r') ++at;
        } else if (pixels[at] == '0' || pixels[at] == '1') {
          ++count;
        }
      }
      return count >= samples;
    }
    default: {
      // Plain PGM and PPM: numbers apart.
      uint64_t count = 0;
      bool in_number = false;
      for (std::size_t at = 0; at < pixels.size() && count < samples; ++at) {
        if (pixels[at] == '#') {
          while (at < pixels.size() && pixels[at] != '\n' && pixels[at] != '\r') ++at;
          in_number = false;
        } else if (pixels[at] >= '0' && pixels[at] <= '9') {
          // A number is counted at its first digit, so "12 7" is two samples and a last number cut
          // short still counts.
          if (!in_number) ++count;
          in_number = true;
        } else {
          in_number = false;
        }
      }
      return count >= samples;
    }
  }
}

}  // namespace

std::optional<std::string_view> netpbm_fault(std::span<const uint8_t> file) {
  const auto header = netpbm_header(file);
  // The maximum must fit in the one or two bytes a sample can take.
  if (!header || header->maxval == 0 || header->maxval > 65535)
    return std::string_view("the header is damaged");
  if (!pixels_complete(*header, file)) return std::string_view("the pixel data ends early");
  return std::nullopt;
}

std::optional<DeclaredSize> declared_size(std::span<const uint8_t> file, ImageKind kind) {
  if (kind == ImageKind::bmp && file.size() >= 26) {
    if (little32(file, 14) == 12)  // the OS/2 header: 16-bit sizes
      return DeclaredSize{uint64_t{file[18]} | uint64_t{file[19]} << 8,
                          uint64_t{file[20]} | uint64_t{file[21]} << 8};
    const auto width = static_cast<int32_t>(little32(file, 18));
    const auto height = static_cast<int32_t>(little32(file, 22));  // negative: top down
    // Widened before abs, since the lowest 32-bit value has no positive counterpart. A height of
    // -480 gives 480.
    return DeclaredSize{uint64_t(std::abs(int64_t{width})), uint64_t(std::abs(int64_t{height}))};
  }
  // The sizes follow the 8-byte signature, the chunk's length and its name, and end at byte 24.
  if (kind == ImageKind::png && file.size() >= 24 && starts_with(file, "IHDR", 12))
    return DeclaredSize{big32(file, 16), big32(file, 20)};
  if (kind == ImageKind::webp && file.size() >= 30) {
    // The first chunk: the extended header's canvas, or the one image's.
    const auto little24 = [&](std::size_t at) { return little32(file, at) & 0xFFFFFF; };
    // The top two bits of each 16-bit field are a scaling hint, not size: bytes 80 02 and 80 42
    // both give 640.
    const auto little14 = [&](std::size_t at) {
      return uint64_t{file[at]} | uint64_t{file[at + 1] & 0x3Fu} << 8;
    };
    if (starts_with(file, "VP8X", 12))
      return DeclaredSize{uint64_t{little24(24)} + 1, uint64_t{little24(27)} + 1};
    if (starts_with(file, "VP8L", 12) && file[20] == 0x2F) {
      // Width and height are each stored less one in 14 bits, width lowest: 0x77C27F holds 639 and
      // 479, thus 640 x 480. The second mask drops the flag bits above them.
      const uint32_t bits = little32(file, 21);
      return DeclaredSize{(bits & 0x3FFF) + 1u, (bits >> 14 & 0x3FFF) + 1u};
    }
    if (starts_with(file, "VP8 ", 12) && starts_with(file, "\x9d\x01\x2a", 23))
      return DeclaredSize{little14(26), little14(28)};
  }
  if (kind == ImageKind::pnm) {
    if (const auto header = netpbm_header(file)) return DeclaredSize{header->width, header->height};
  }
  if (kind == ImageKind::pam) {
    const std::string_view text(reinterpret_cast<const char*>(file.data()),
                                std::min<std::size_t>(file.size(), 4096));
    // Cutting at ENDHDR keeps pixel bytes from being searched for keywords; without it all of the
    // text is searched.
    const std::string_view header = text.substr(0, text.find("ENDHDR"));
    const auto width = pam_field(header, "WIDTH");
    const auto height = pam_field(header, "HEIGHT");
    if (width && height) return DeclaredSize{*width, *height};
  }
  // Reached by kinds with no branch above, such as JPEG, GIF and TIFF, and by headers too short or
  // unreadable.
  return std::nullopt;
}

ImageKind image_kind_of(std::span<const uint8_t> head) {
  // Gives the same answer for a whole file as for its first k_sniff_bytes.
  if (head.size() > k_sniff_bytes) head = head.first(k_sniff_bytes);
  if (starts_with(head, "\x89PNG\r\n\x1a\n")) return ImageKind::png;
  if (starts_with(head, "\xff\xd8\xff")) return ImageKind::jpeg;
  if (starts_with(head, "GIF87a") || starts_with(head, "GIF89a")) return ImageKind::gif;
  if (starts_with(head, "RIFF") && starts_with(head, "WEBP", 8)) return ImageKind::webp;
  // The explicit length is needed because the signatures contain a zero byte, where a view made
  // from the plain literal would end; "MM" alone would then match.
  if (starts_with(head, std::string_view("II*\0", 4)) ||
      starts_with(head, std::string_view("MM\0*", 4)) ||
      starts_with(head, std::string_view("II+\0", 4)) ||
      starts_with(head, std::string_view("MM\0+", 4)))
    return ImageKind::tiff;
  if (is_bmp(head)) return ImageKind::bmp;
  if (is_pnm(head)) return ImageKind::pnm;
  if (is_pam(head)) return ImageKind::pam;
  return ImageKind::none;
}

std::string_view to_string(ImageKind kind) {
  switch (kind) {
    case ImageKind::none:
      return "none";
    case ImageKind::png:
      return "PNG";
    case ImageKind::jpeg:
      return "JPEG";
    case ImageKind::gif:
      return "GIF";
    case ImageKind::webp:
      return "WebP";
    case ImageKind::tiff:
      return "TIFF";
    case ImageKind::bmp:
      return "BMP";
    case ImageKind::pnm:
      return "PNM";
    case ImageKind::pam:
      return "PAM";
  }
  return "?";
}

}  // namespace image
