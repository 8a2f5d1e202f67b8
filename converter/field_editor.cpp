/*
 * Reads one line of text from the keyboard into edit_buffer while echoing it on the screen.
 * edit_at sets place and length and runs edit_field, which blanks the field and then handles one
 * key at a time until RETURN, an extended key or a stop. Callers must take the text from
 * edit_buffer before the next edit, which clears it.
 */
#include "converter/field_editor.h"

#include <string>

#include "converter/main_flow.h"
#include "converter/menu_screen.h"
#include "converter/shell_keys.h"

namespace converter {

namespace {

constexpr int k_block_first_line = 0;
constexpr int k_block_last_line = 7;

void start_editing(State& st) {
  platform::Video& video = st.platform.video();
  video.locate(st.edit_row, st.edit_col);
  video.print(std::string(static_cast<std::size_t>(st.edit_max), ' '));
  video.locate(st.edit_row, st.edit_col);
  video.set_cursor_shape(k_block_first_line, k_block_last_line);
  video.show_cursor(true);
  video.print(" ");
  video.locate(st.edit_row, st.edit_col);
}

void erase_last(State& st) {
  if (st.edit_buffer.empty()) return;
  platform::Video& video = st.platform.video();
  st.edit_buffer.pop_back();
  // The column comes from the screen's cursor, so the cursor must stand right after the last
  // character typed.
  const int column = st.platform.video().cursor_column() - 1;
  video.locate(st.edit_row, column);
  video.print(" ");
  video.locate(st.edit_row, column);
}

// A character typed into the field, while there is room.
void type_char(State& st, uint8_t ch) {
  // Characters beyond edit_max are dropped without a message, which also cuts a dropped file's
  // name.
  if (static_cast<int>(st.edit_buffer.size()) >= st.edit_max) return;
  st.edit_buffer += static_cast<char>(ch);
  st.platform.video().put_char(ch);
}

// The name of a file dropped on the window, typed at the cursor.
void type_name(State& st, const std::string& name) {
  for (const char c : name) type_char(st, static_cast<uint8_t>(c));
}

}  // namespace

void edit_field(State& st) {
  platform::Video& video = st.platform.video();
  // Keys pressed before the field opened do not count as input.
  flush_keys(st);
  // With a refresh due, the edit ends at once and leaves an empty buffer, which on_f1 takes as no
  // new entry.
  if (st.refresh_needed) {
    st.edit_buffer.clear();
    video.show_cursor(false);
    return;
  }
  field_colour(st);
  if (st.edit_max > 0) start_editing(st);
  st.edit_buffer.clear();
  // Only a file dropped while the field is edited counts.
  if (st.edit_takes_drops) st.platform.discard_dropped_files();
  while (true) {
    const viewer::KeyCode key = poll_key(st);
    // Tested before the key is looked at, so a stop wins over a character read in the same round.
    if (st.stop_requested()) {
      if (!st.options_only) exit_program(st);
      break;
    }
    if (st.edit_takes_drops && st.edit_max > 0 && st.platform.file_dropped()) {
      if (const auto place = st.platform.take_dropped_file()) type_name(st, place->dos_path);
    }
    if (key.empty()) continue;
    // Both endings keep the text typed so far.
    if (key.is_extended() || key.is(platform::chars::enter)) break;
    if (key.is(platform::chars::backspace)) {
      erase_last(st);
      continue;
    }
    // Other control bytes (ESC, TAB, ...) have no place in a name.
    if (key.value() < ' ') continue;
    type_char(st, key.value());
  }
  normal_colour(st);
  video.show_cursor(false);
}

void edit_at(State& st, int row, int column, int max_length) {
  st.edit_row = row;
  st.edit_col = column;
  st.edit_max = max_length;
  edit_field(st);
}

}  // namespace converter
