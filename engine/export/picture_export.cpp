#include "engine/export/picture_export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "engine/display/engine.h"
#include "engine/display/layout.h"
#include "engine/format/pbm_writer.h"
#include "engine/format/png_writer.h"

namespace picture_export {

namespace {

bool ends_with_no_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

std::optional<PictureFormat> picture_format_for(std::string_view path) {
  if (ends_with_no_case(path, ".pbm")) return PictureFormat::pbm;
  if (ends_with_no_case(path, ".png")) return PictureFormat::png;
  return std::nullopt;
}

std::vector<uint8_t> unpack_picture_file(std::span<const uint8_t> file_bytes) {
  using namespace engine::layout;
  auto file_buffer = std::make_unique<engine::Buffer>();
  auto bitmap_buffer = std::make_unique<engine::Buffer>();
  // The engine draws as well; this screen is never shown.
  auto video = std::make_unique<std::array<uint8_t, platform::k_video_bytes>>();
  const std::size_t read = std::min(file_bytes.size(), k_picture_read_bytes);
  std::copy_n(file_bytes.begin(), read, file_buffer->data());
  const std::size_t counted = std::min(read, k_picture_counted_bytes);
  engine::Buffer& bb = *bitmap_buffer;
  bb[k_request] = k_request_first_load;
  bb[k_status] = 0;
  write_u16(bb, k_file_length, static_cast<uint16_t>(counted));
  bb[k_screen_kind] = k_screen_two_colour;
  engine::engine_call(*file_buffer, bb, *video);
  return std::vector<uint8_t>(bb.data() + k_bitmap, bb.data() + k_bitmap + k_bitmap_bytes);
}

util::Result<std::vector<uint8_t>, std::string> export_picture(std::span<const uint8_t> file_bytes,
                                                               PictureFormat format) {
  const std::vector<uint8_t> bitmap = unpack_picture_file(file_bytes);
  if (format == PictureFormat::pbm)
    return format::encode_pbm(k_picture_width, k_picture_height, bitmap);
  // In a grayscale PNG 1 is white, as a lit pixel is in the bitmap.
  return format::encode_png_gray1(k_picture_width, k_picture_height, bitmap);
}

}  // namespace picture_export
