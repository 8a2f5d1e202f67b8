// The menu screen: a double-lined box with the four file fields across the
// top, a narrow box with the option areas and the key legend down the right,
// the message area in the lower left (rows 8 to 24, columns 1 to 67) and the
// status line; with the colour helpers and the message box.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "converter/state.h"

namespace converter {

inline constexpr int k_message_top = 8;
inline constexpr int k_message_bottom = 24;
inline constexpr int k_message_width = 67;
inline constexpr int k_message_rows = k_message_bottom - k_message_top + 1;
inline constexpr int k_right_box_column = 68;
inline constexpr int k_option_column = 69;
inline constexpr int k_status_row = 25;
inline constexpr int k_field_width = 32;

// The four file fields.
inline constexpr int k_left_field_column = 7;
inline constexpr int k_right_field_column = 46;
inline constexpr int k_upper_field_row = 3;  // F1, F2
inline constexpr int k_lower_field_row = 6;  // F3, F4

// Colours, as CGA colour numbers.
inline constexpr int k_black = 0;
inline constexpr int k_cyan = 3;
inline constexpr int k_light_grey = 7;
inline constexpr int k_info_colour = 10;

// Video-memory offsets of the last cell (row 24, column 80), written
// directly so that printing it does not move the cursor past the box.
inline constexpr int k_corner_char_offset = 3838;
inline constexpr int k_corner_attr_offset = 3839;

// Rows 1 to 7 in full, and rows 8 to 24 from column 68 (row 24 without its
// last cell), in code page 437.
const std::array<std::string, 7>& menu_top_rows();
const std::array<std::string, 17>& menu_right_rows();
std::string status_line(const State& st);

// Text screen, screen colours, cursor off; applies the F1 directory and
// lists its files, then draw_menu_areas.
void redraw_menu(State& st);
// The box, then the four fields and the three option areas.
void draw_menu_areas(State& st);
void draw_menu_box(State& st);

// Blanks rows 8 to 24 of the message area; the cursor at row 8, column 1.
void clear_message_area(State& st);
// Shows message in rows 8 and 9 and waits for RETURN; F9 or F10 ends the
// program. Afterwards refresh_needed is set.
void show_message(State& st);
// beep, then show_message of text.
void report(State& st, const std::string& text);

// A file field: text padded (or cut) to 32 characters in the field colour.
void show_field(State& st, int row, int column, std::string_view text);

// Foreground colours; nothing with /BWMON.
void field_colour(State& st);
void info_colour(State& st);
void normal_colour(State& st);
// A foreground for an option value: nothing with /BWMON.
void option_colour(State& st, int colour);

}  // namespace converter
