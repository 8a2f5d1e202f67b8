/*
 * Loads a picture file through DOS into the file buffer, block by block, and then writes a load
 * request into the bitmap buffer. The request is written only after the whole read succeeded, so a
 * failed load leaves the bitmap buffer as it was, though the file buffer may already be partly
 * overwritten.
 */
#include "view/picture_file.h"

#include <algorithm>
#include <span>

#include "engine/display/layout.h"

namespace viewer {
namespace {

namespace layout = engine::layout;

// Reads up to one block; a short read happens only at the end of the file.
dos::Result<void> read_block(dos::Dos& dos, dos::Handle handle, std::span<uint8_t> block) {
  std::size_t filled = 0;
  // One read may deliver less than asked, so it repeats until the block is full; a read of 0 bytes
  // ends it early, and the rest of the block keeps its old bytes.
  while (filled < block.size()) {
    auto got = dos.read(handle, block.subspan(filled));
    if (!got) return util::fail(got.error());
    if (*got == 0) break;
    filled += *got;
  }
  return {};
}

dos::Result<uint32_t> read_blocks(dos::Dos& dos, dos::Handle handle, engine::Buffer& file_buffer) {
  auto length = dos.length(handle);
  if (!length) return util::fail(length.error());
  const uint32_t picture_length = std::min(*length, k_max_picture_length);
  // Rounds up: one byte more than a full block makes two blocks, so file_buffer must have room for
  // whole blocks.
  const std::size_t blocks = (picture_length + k_block_bytes - 1) / k_block_bytes;
  for (std::size_t i = 0; i < blocks; ++i) {
    std::span<uint8_t> block(file_buffer.data() + i * k_block_bytes, k_block_bytes);
    if (auto read = read_block(dos, handle, block); !read) return util::fail(read.error());
  }
  return picture_length;
}

}  // namespace

std::string make_file_name(std::string line) {
  if (line.find('.') == std::string::npos) line += ".MAC";
  return line;
}

bool file_exists(dos::Dos& dos, std::string_view path) {
  auto handle = dos.open_read(path);
  if (!handle) return false;
  dos.close_after_reading(*handle);
  return true;
}

dos::Result<void> read_picture(dos::Dos& dos, std::string_view path, engine::Buffer& file_buffer,
                               engine::Buffer& bitmap_buffer, LoadRequest request) {
  auto handle = dos.open_read(path);
  if (!handle) return util::fail(handle.error());
  auto length = read_blocks(dos, *handle, file_buffer);
  // Closed before the result is checked, so that a failed read does not leave the handle open.
  dos.close_after_reading(*handle);
  if (!length) return util::fail(length.error());
  prepare_load(bitmap_buffer, *length, request);
  return {};
}

void prepare_load(engine::Buffer& bitmap_buffer, uint32_t picture_length, LoadRequest request) {
  bitmap_buffer[layout::k_request] =
      request == LoadRequest::first ? layout::k_request_first_load : layout::k_request_load;
  bitmap_buffer[layout::k_status] = layout::k_status_done;
  // The field holds 16 bits; a length above 65535 would lose its high part.
  layout::write_u16(bitmap_buffer, layout::k_file_length, static_cast<uint16_t>(picture_length));
  bitmap_buffer[layout::k_screen_kind] = layout::k_screen_two_colour;
}

}  // namespace viewer
