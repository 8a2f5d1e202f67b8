/*
 * Turns an image into a packed one-bit picture file by way of a page held as one byte per pixel.
 * image_picture asks decode_image for luminance already fitted to the page and passes a failure's
 * reason on unchanged; a success moves into placed_picture. That one dithers the image at its
 * placed size, copies it onto a white page and has picture_file pack the page row by row.
 */
#include "converter/image/image_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "converter/picture_writer.h"

namespace image {
namespace {

constexpr int k_page_width = converter::k_screen_row_bytes * 8;
constexpr int k_page_height = converter::k_picture_rows;

}  // namespace

std::optional<Fit> fit_named(const std::string& name) {
  // The names come from to_string, so the two directions cannot disagree; a new Fit must join this
  // list too, or its name is not found.
  for (const Fit fit : {Fit::contain, Fit::cover, Fit::stretch}) {
    if (name == to_string(fit)) return fit;
  }
  return std::nullopt;
}

std::string_view to_string(Fit fit) {
  switch (fit) {
    case Fit::contain:
      return "contain";
    case Fit::cover:
      return "cover";
    case Fit::stretch:
      return "stretch";
  }
  return "?";
}

std::vector<uint8_t> picture_file(std::span<const uint8_t> white, const std::string& name) {
  // Zero-filled, so every header byte not set below stays 0.
  std::vector<uint8_t> file(converter::k_picture_data_offset, 0);
  const std::size_t n = std::min<std::size_t>(name.size(), converter::k_name_max);
  file[converter::k_name_length_offset] = static_cast<uint8_t>(n);
  std::memcpy(file.data() + converter::k_name_offset, name.data(), n);
  std::memcpy(file.data() + converter::k_file_type_offset, "PNTGPANT", 8);
  file[converter::k_finder_flags_offset] = 1;
  std::array<uint8_t, converter::k_screen_row_bytes> row{};
  std::array<uint8_t, converter::k_packed_row_max> packed{};
  for (int y = 0; y < k_page_height; ++y) {
    row.fill(0);
    for (int x = 0; x < k_page_width; ++x) {
      // The leftmost pixel is the high bit: x = 10 sets 0x20 in row[1].
      if (white[std::size_t(y) * k_page_width + x])
        row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
    }
    const int length = converter::pack_screen_row(row, packed);
    file.insert(file.end(), packed.begin(), packed.begin() + length);
  }
  // Known only now, since packed rows differ in length; 10,000 bytes are stored as 39 and 16.
  const std::size_t data_length = file.size() - converter::k_header_bytes;
  file[converter::k_data_length_high_offset] = static_cast<uint8_t>(data_length / 256);
  file[converter::k_data_length_low_offset] = static_cast<uint8_t>(data_length % 256);
  return file;
}

util::Result<ImagePicture, std::string> image_picture(std::span<const uint8_t> bytes,
                                                      ImageKind kind, const ImageOptions& options,
                                                      const std::string& name) {
  DecodeRequest request;
  request.bytes = bytes;
  request.kind = kind;
  request.fit = options.fit;
  request.page_width = k_page_width;
  request.page_height = k_page_height;
  auto decoded = decode_image(request);
  if (!decoded) return util::fail(decoded.error());
  return placed_picture(std::move(*decoded), options, name);
}

ImagePicture placed_picture(PlacedImage placed, const ImageOptions& options,
                            const std::string& name) {
  if (options.invert) {
    // Done in linear light before dithering, so 0.2 becomes 0.8 and the margins, added later, stay
    // white.
    for (float& v : placed.linear) v = 1.0f - v;
  }
  const std::vector<uint8_t> dots =
      dither(placed.linear, placed.width, placed.height, options.dither);
  std::vector<uint8_t> page(std::size_t(k_page_width) * k_page_height, 1);
  for (int y = 0; y < placed.height; ++y) {
    // The placed image must lie wholly within the page. A 576 x 360 image centred at top 180
    // starts at index 103,680.
    std::copy_n(dots.begin() + std::ptrdiff_t(y) * placed.width, placed.width,
                page.begin() + std::ptrdiff_t(placed.top + y) * k_page_width + placed.left);
  }
  return ImagePicture{picture_file(page, name), placed.source_width, placed.source_height};
}

}  // namespace image
