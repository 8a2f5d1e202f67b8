// The engine's entry: a load (request 0 or 2) or one key command (any other
// request), all state in the two buffers.
#include "engine/display/engine.h"

#include <cstring>

#include "engine/display/commands.h"
#include "engine/display/context.h"
#include "engine/display/draw.h"
#include "engine/display/tables.h"
#include "engine/display/unpack.h"
#include "engine/display/view_state.h"

namespace engine {

namespace {

using namespace layout;

// Resets the per-picture state first, then unpacks, and draws last, since drawing shows what the
// unpacking left in the buffers.
void load_picture(Context& context, bool build) {
  Buffer& bb = context.bitmap_buffer;
  const ViewState reset;
  write_view(bb, k_view, reset);
  write_view(bb, k_portrait_view, reset);
  write_view(bb, k_landscape_view, reset);
  // Colorization ANDs a line's own row with its mask bytes, so a zero pair leaves that row out of
  // the counts.
  std::memset(bb.data() + k_mask_pair, 0, k_mask_bytes);
  write_mask_table(bb);
  // These bytes outlive a call in the caller's buffer, so without the resets a second load would
  // begin with the previous picture's values.
  bb[k_unpack_state] = k_unpack_header;
  bb[k_smoothed] = 0;
  bb[k_landscape_shown] = 0;
  bb[k_landscape_built] = 0;
  const uint16_t file_length = read_u16(bb, k_file_length);
  const uint16_t data_end = find_data_bounds(context.file_buffer, file_length);
  write_u16(bb, k_data_end, data_end);
  // Request 2 skips this and relies on the tables an earlier request 0 left in the same bitmap
  // buffer.
  if (build) build_tables(bb);
  unpack_picture(context.file_buffer, data_end, file_length, bb);
  draw_view(context);
}

}  // namespace

void engine_call(Buffer& file_buffer, Buffer& bitmap_buffer,
                 std::span<uint8_t, platform::k_video_bytes> video_memory) {
  Context context{file_buffer, bitmap_buffer, video_memory};
  // A load returns with this status; a command overwrites it with its own result.
  bitmap_buffer[k_status] = k_status_done;
  const uint8_t request = bitmap_buffer[k_request];
  if (request == k_request_first_load || request == k_request_load) {
    load_picture(context, request == k_request_first_load);
    return;
  }
  bitmap_buffer[k_status] = run_command(context);
}

}  // namespace engine
