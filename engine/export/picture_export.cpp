#include "engine/export/picture_export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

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

namespace {

// What one engine call needs: its two buffers and a screen to draw on that
// is never shown. Taken from calloc as one block larger than malloc's
// mapping threshold, it comes straight from the system, zeroed and not
// cleared again, so the pages that an export never touches are never
// mapped: a one-picture run does only the work of its picture.
struct EngineScratch {
  engine::Buffer file;
  engine::Buffer bitmap;
  std::array<uint8_t, platform::k_video_bytes> video;
};
static_assert(std::is_trivially_copyable_v<EngineScratch>);

struct FreeScratch {
  void operator()(EngineScratch* scratch) const { std::free(scratch); }
};
using ScratchPtr = std::unique_ptr<EngineScratch, FreeScratch>;

// Loads the picture into a fresh scratch block; the bitmap lies at
// k_bitmap in scratch->bitmap.
ScratchPtr unpack_into_scratch(std::span<const uint8_t> file_bytes) {
  using namespace engine::layout;
  // An aggregate of bytes: calloc's zeroed memory is one.
  ScratchPtr scratch(static_cast<EngineScratch*>(std::calloc(1, sizeof(EngineScratch))));
  if (!scratch) throw std::bad_alloc();
  const std::size_t read = std::min(file_bytes.size(), k_picture_read_bytes);
  std::copy_n(file_bytes.begin(), read, scratch->file.data());
  const std::size_t counted = std::min(read, k_picture_counted_bytes);
  engine::Buffer& bb = scratch->bitmap;
  bb[k_request] = k_request_first_load;
  bb[k_status] = 0;
  write_u16(bb, k_file_length, static_cast<uint16_t>(counted));
  bb[k_screen_kind] = k_screen_two_colour;
  engine::engine_call(scratch->file, bb, scratch->video);
  return scratch;
}

std::span<const uint8_t> bitmap_of(const EngineScratch& scratch) {
  return {scratch.bitmap.data() + engine::layout::k_bitmap, engine::layout::k_bitmap_bytes};
}

}  // namespace

std::vector<uint8_t> unpack_picture_file(std::span<const uint8_t> file_bytes) {
  const ScratchPtr scratch = unpack_into_scratch(file_bytes);
  const std::span<const uint8_t> bitmap = bitmap_of(*scratch);
  return std::vector<uint8_t>(bitmap.begin(), bitmap.end());
}

util::Result<std::vector<uint8_t>, std::string> export_picture(std::span<const uint8_t> file_bytes,
                                                               PictureFormat format) {
  const ScratchPtr scratch = unpack_into_scratch(file_bytes);
  const std::span<const uint8_t> bitmap = bitmap_of(*scratch);
  if (format == PictureFormat::pbm)
    return format::encode_pbm(k_picture_width, k_picture_height, bitmap);
  // In a grayscale PNG 1 is white, as a lit pixel is in the bitmap.
  return format::encode_png_gray1(k_picture_width, k_picture_height, bitmap);
}

}  // namespace picture_export
