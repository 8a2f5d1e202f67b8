// The C API of libluxo over the engine's unpacker and the converter's row
// packing. No exception leaves it: an allocation that fails is reported as
// LUXO_ERROR_MEMORY.
#include "luxo.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "converter/row_packing.h"
#include "engine/export/picture_export.h"
#include "engine/export/picture_info.h"

namespace {

static_assert(LUXO_ROW_BYTES == converter::k_row_bytes);
static_assert(LUXO_WIDTH == picture_export::k_picture_width);
static_assert(LUXO_HEIGHT == picture_export::k_picture_height);

// The file the converter writes: a 128-byte header (bytes 0 and 1 a zero
// and the name's length, the name, type and creator at 65, Finder flags at
// 73, the data fork's length at 85 and 86, big-endian), or none; then 512
// bytes of zeros and the packed rows.
constexpr std::size_t k_header_bytes = 128;
constexpr std::size_t k_name_max = 63;
constexpr std::size_t k_zeros_bytes = 512;

std::span<const uint8_t> file_span(const unsigned char* data, size_t size) {
  return {data ? data : reinterpret_cast<const unsigned char*>(""), data ? size : 0};
}

void write_header(std::vector<uint8_t>& file, std::string_view name) {
  const std::size_t n = std::min(name.size(), k_name_max);
  file[1] = static_cast<uint8_t>(n);
  std::memcpy(file.data() + 2, name.data(), n);
  std::memcpy(file.data() + 65, "PNTGPANT", 8);
  file[73] = 1;
  const std::size_t length = file.size() - k_header_bytes;
  file[85] = static_cast<uint8_t>((length / 256) & 0xFF);
  file[86] = static_cast<uint8_t>(length % 256);
}

}  // namespace

extern "C" {

int luxo_decode(const unsigned char* data, size_t size, unsigned char rows[LUXO_PICTURE_BYTES]) {
  if (!rows || (!data && size != 0)) return LUXO_ERROR_ARGUMENT;
  try {
    const std::span<const uint8_t> file = file_span(data, size);
    // Both read the file before rows is written: rows may be the file's
    // own buffer, decoded in place.
    const std::vector<uint8_t> lit = picture_export::unpack_picture_file(file);
    const bool complete = picture_export::describe_picture(file, file.size()).complete;
    // The engine's bitmap has 1 for a lit (white) pixel.
    for (std::size_t i = 0; i < LUXO_PICTURE_BYTES; ++i) rows[i] = static_cast<uint8_t>(~lit[i]);
    return complete ? LUXO_OK : LUXO_INCOMPLETE;
  } catch (const std::bad_alloc&) {
    return LUXO_ERROR_MEMORY;
  }
}

int luxo_encode(const unsigned char rows[LUXO_PICTURE_BYTES], const char* name,
                unsigned char** file, size_t* size) {
  if (!rows || !file || !size || (name && !*name)) return LUXO_ERROR_ARGUMENT;
  try {
    std::vector<uint8_t> out((name ? k_header_bytes : 0) + k_zeros_bytes, 0);
    out.reserve(out.size() + LUXO_HEIGHT * converter::k_packed_row_bytes);
    std::array<uint8_t, converter::k_row_bytes> row;
    std::array<uint8_t, converter::k_packed_row_bytes> packed;
    for (std::size_t y = 0; y < LUXO_HEIGHT; ++y) {
      // The packing takes a row as the converter reads it from its screen,
      // a set bit white.
      for (std::size_t x = 0; x < LUXO_ROW_BYTES; ++x)
        row[x] = static_cast<uint8_t>(~rows[y * LUXO_ROW_BYTES + x]);
      const int length = converter::pack_row_bytes(row, packed);
      out.insert(out.end(), packed.begin(), packed.begin() + length);
    }
    if (name) write_header(out, name);
    auto* copy = static_cast<unsigned char*>(std::malloc(out.size()));
    if (!copy) return LUXO_ERROR_MEMORY;
    std::memcpy(copy, out.data(), out.size());
    *file = copy;
    *size = out.size();
    return LUXO_OK;
  } catch (const std::bad_alloc&) {
    return LUXO_ERROR_MEMORY;
  }
}

void luxo_free(void* p) {
  std::free(p);
}

const char* luxo_version(void) {
  return LUXO_LIBRARY_VERSION;
}

int luxo_info(const unsigned char* data, size_t size, struct luxo_picture_info* info) {
  if (!info || (!data && size != 0)) return LUXO_ERROR_ARGUMENT;
  try {
    const std::span<const uint8_t> file = file_span(data, size);
    const picture_export::PictureInfo got = picture_export::describe_picture(file, file.size());
    *info = luxo_picture_info{};
    info->header = got.header;
    std::memcpy(info->name, got.name.data(), std::min(got.name.size(), sizeof info->name - 1));
    info->data_start = got.data_start;
    info->data_end = got.data_end;
    info->data_bytes = got.data_bytes;
    info->rows = got.rows;
    info->complete = got.complete;
    info->trailing_bytes = got.trailing_bytes;
    return LUXO_OK;
  } catch (const std::bad_alloc&) {
    return LUXO_ERROR_MEMORY;
  }
}

}  // extern "C"
