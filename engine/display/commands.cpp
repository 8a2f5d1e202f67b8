#include "engine/display/commands.h"

#include <array>
#include <span>

#include "engine/display/draw.h"
#include "engine/display/transforms.h"
#include "engine/display/view_state.h"
#include "engine/util/pc_keys.h"

namespace engine {

namespace {

using namespace layout;
namespace scan = platform::scan;

void toggle_mode(ViewState& v, uint8_t mode) {
  v.mode = v.mode == mode ? k_mode_normal : mode;
}

// "S" and "P": enter the mode at level 0, or step to the next level.
void cycle_level(ViewState& v, uint8_t mode) {
  if (v.mode != mode) {
    v.mode = mode;
    v.level = 0;
  } else {
    v.level = v.level + 1 >= k_levels ? 0 : v.level + 1;
  }
}

void go_end(ViewState& v) {
  const int even_rows = (v.rows + 1) / 2 * 2;
  // Picture rows on one screen.
  const int span = is_half_mode(v.mode) ? 2 * k_screen_lines : k_screen_lines;
  v.top_row = static_cast<int16_t>(even_rows > span ? even_rows - span + 1 : 1);
}

void go_up(ViewState& v, int rows) {
  v.top_row = static_cast<int16_t>(std::max(v.top_row - rows, 1));
}

// Quirk kept on purpose: Down and PgDn go on until top_row is rows - 1, so
// that only the last rows are on screen above blank lines, while End (and a
// step that would leave the picture) shows the last full screen.
void go_down(ViewState& v, int rows) {
  if (v.top_row + rows <= v.rows)
    v.top_row = static_cast<int16_t>(v.top_row + rows);
  else
    go_end(v);
}

void go_left(ViewState& v) {
  v.left_offset = static_cast<int16_t>(v.left_offset - 2 < 0 ? v.row_bytes - 2 : v.left_offset - 2);
}

void go_right(ViewState& v) {
  v.left_offset = static_cast<int16_t>(v.left_offset + 2 >= v.row_bytes ? 0 : v.left_offset + 2);
}

void go_far_right(ViewState& v) {
  const int shown = is_wide_mode(v.mode) ? k_wide_window_bytes : v.window_bytes;
  v.left_offset = static_cast<int16_t>(v.row_bytes - shown);
}

// A command either changes the active view record or works on the buffers
// as a whole (the transforms).
struct Command {
  uint8_t key;
  void (*on_view)(ViewState&);
  void (*on_buffers)(Context&);
};

constexpr Command view_command(uint8_t key, void (*on_view)(ViewState&)) {
  return {key, on_view, nullptr};
}
constexpr Command buffer_command(uint8_t key, void (*on_buffers)(Context&)) {
  return {key, nullptr, on_buffers};
}

constexpr std::array k_character_commands{
    view_command('H', [](ViewState& v) { toggle_mode(v, k_mode_enhanced_wide); }),
    view_command('T', [](ViewState& v) { toggle_mode(v, k_mode_original_wide); }),
    view_command('V', [](ViewState& v) { toggle_mode(v, k_mode_half_vertical); }),
    view_command('S', [](ViewState& v) { cycle_level(v, k_mode_smart); }),
    view_command('P', [](ViewState& v) { cycle_level(v, k_mode_colour); }),
    view_command('N', [](ViewState& v) { v.mode = k_mode_normal; }),
    view_command('D', [](ViewState&) {}),
    buffer_command('I', command_flip),
    buffer_command('M', command_mirror),
    buffer_command('L', command_landscape),
    buffer_command('Z', command_smooth),
};

constexpr std::array k_extended_keys{
    view_command(scan::up, [](ViewState& v) { go_up(v, 2); }),
    view_command(scan::down, [](ViewState& v) { go_down(v, 2); }),
    view_command(scan::page_up, [](ViewState& v) { go_up(v, 20); }),
    view_command(scan::page_down, [](ViewState& v) { go_down(v, 20); }),
    view_command(scan::home, [](ViewState& v) { v.top_row = 1; }),
    view_command(scan::end, go_end),
    view_command(scan::left, go_left),
    view_command(scan::right, go_right),
    view_command(scan::ctrl_left, [](ViewState& v) { v.left_offset = 0; }),
    view_command(scan::ctrl_right, go_far_right),
};

const Command* find_command(std::span<const Command> table, uint8_t key) {
  for (const Command& command : table)
    if (command.key == key) return &command;
  return nullptr;
}

bool is_valid_view(const ViewState& v, bool landscape) {
  const bool shape = landscape
                         ? v.rows == k_landscape_rows && v.row_bytes == k_landscape_row_bytes &&
                               v.window_bytes == k_landscape_window_bytes
                         : v.rows == k_portrait_rows && v.row_bytes == k_portrait_row_bytes &&
                               v.window_bytes == k_portrait_window_bytes;
  return shape && v.top_row >= 1 && v.top_row <= v.rows && v.left_offset >= 0 &&
         v.left_offset < v.row_bytes && v.level < k_levels;
}

// True when the buffers hold what a load and later commands leave there.
// Before the first load (or once a caller has overwritten the engine's
// bytes) they do not, and the sizes and positions cannot be trusted to keep
// copies inside the buffers.
bool has_picture(const Buffer& bb) {
  const uint8_t shown = bb[k_landscape_shown];
  const uint8_t built = bb[k_landscape_built];
  if (shown > 1 || built > 1 || (shown == 1 && built == 0)) return false;
  if (!is_valid_view(read_view(bb, k_view), shown == 1)) return false;
  if (built == 0) return true;
  return is_valid_view(read_view(bb, shown == 1 ? k_portrait_view : k_landscape_view), shown == 0);
}

}  // namespace

uint8_t run_command(Context& context) {
  Buffer& bb = context.bitmap_buffer;
  const uint8_t key = bb[k_key_value];
  const Command* command = bb[k_key_kind] != k_key_kind_extended
                               ? find_command(k_character_commands, key)
                               : find_command(k_extended_keys, key);
  if (command == nullptr || !has_picture(bb)) return k_status_not_a_command;
  if (command->on_view != nullptr) {
    ViewState v = read_view(bb, k_view);
    command->on_view(v);
    write_view(bb, k_view, v);
  } else {
    command->on_buffers(context);
  }
  draw_view(context);
  return k_status_done;
}

}  // namespace engine
