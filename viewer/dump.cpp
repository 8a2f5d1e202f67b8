/*
 * Writes part of the engine's bitmap buffer to a new file once the right code is typed. dump_image
 * asks for the code and then the name, and checks the name before write_dump creates the file and
 * copies as many blocks as dump_blocks counts. Errors travel back as results, and dump_image turns
 * them into one of two messages shown by cancel.
 */
#include "viewer/dump.h"

#include <algorithm>
#include <span>

#include "engine/display/layout.h"
#include "view/picture_file.h"
#include "view/screens.h"
#include "viewer/dos_names.h"

namespace viewer {
namespace {

namespace layout = engine::layout;

constexpr std::string_view k_code_prompt = "Enter authorization code for file dump: ";
constexpr std::string_view k_name_prompt = "Enter file name for output file: ";
constexpr std::string_view k_exists_message = "File already exists.  Dump Cancelled.";
constexpr std::string_view k_failed_message = "File cannot be written.  Dump Cancelled.";
constexpr std::size_t k_dump_row_bytes = 72;
// Block 0 (control block and view records) is never dumped, and the
// buffer ends after block 63.
constexpr std::size_t k_last_block = engine::k_buffer_bytes / k_block_bytes - 1;

dos::Result<void> write_dump(dos::Dos& dos, const std::string& name,
                             const engine::Buffer& bitmap_buffer) {
  auto handle = dos.create_new(name);
  if (!handle) return util::fail(handle.error());
  const std::size_t blocks = dump_blocks(bitmap_buffer);
  // Numbering starts at 1, so the count is also the last block written. A view of no rows gives 0
  // and leaves an empty file.
  for (std::size_t i = 1; i <= blocks; ++i) {
    std::span<const uint8_t> block(bitmap_buffer.data() + i * k_block_bytes, k_block_bytes);
    if (auto written = dos.write(*handle, block); !written) {
      // A file that reached its name when closed is ours: take it away
      // again, so that no partial dump is left.
      // The write's failure is what is reported, whatever the removal does.
      if (dos.close(*handle)) (void)dos.remove(name);
      return util::fail(written.error());
    }
  }
  return dos.close(*handle);
}

void cancel(platform::Platform& platform, KeyInput& keys, std::string_view message) {
  platform::Video& video = platform.video();
  video.new_line();
  video.print(message);
  video.new_line();
  video.print("Press any key to continue ...");
  video.new_line();
  // Drops keys typed ahead, so that none of them dismisses the message unread.
  keys.flush_keys();
  keys.wait_key();
}

}  // namespace

std::string dump_code_setting(const platform::Platform& platform) {
  std::string code = platform.setting(std::string(k_dump_code_setting)).value_or("");
  if (code.empty()) code = k_default_dump_code;
  upper_case(code);
  return code;
}

std::size_t dump_blocks(const engine::Buffer& bitmap_buffer) {
  const uint32_t rows = layout::read_u16(bitmap_buffer, layout::k_view + layout::k_field_rows);
  // The largest 16-bit row count, 65535, gives 4,718,520 bytes, so the product fits in 32 bits
  // before the block limit is applied.
  const uint32_t bytes = rows * k_dump_row_bytes;
  return std::min<std::size_t>((bytes + k_block_bytes - 1) / k_block_bytes, k_last_block);
}

void dump_image(platform::Platform& platform, KeyInput& keys, const engine::Buffer& bitmap_buffer,
                std::string_view code) {
  platform::Video& video = platform.video();
  set_text_screen(video);
  std::string answer = platform.read_line(k_code_prompt, platform::Echo::masked);
  // The expected code is already in capitals, so the answer matches in either case.
  upper_case(answer);
  if (answer != code) return;
  video.new_line();
  std::string name = platform.read_line(k_name_prompt);
  upper_case(name);
  // Comes before file_exists, which would otherwise test the shortened name.
  if (!names_fit(name)) {
    cancel(platform, keys, k_failed_message);
    return;
  }
  if (file_exists(platform.dos(), name)) {
    cancel(platform, keys, k_exists_message);
    return;
  }
  // A file that appears after the file_exists test makes the creation fail, and gets the same
  // message as one found earlier.
  if (auto written = write_dump(platform.dos(), name, bitmap_buffer); !written) {
    cancel(platform, keys,
           written.error() == dos::Error::file_exists ? k_exists_message : k_failed_message);
  }
}

}  // namespace viewer
