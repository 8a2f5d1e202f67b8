/*
 * Draws the converter's text menu and runs its message box. The frame texts are built once and
 * printed by draw_menu_box; draw_menu_areas then fills the fields and option values into that
 * frame, so the box has to come first. redraw_menu starts from a cleared screen and applies the
 * directory before either. Messages go to the lower left area, where show_message waits for RETURN
 * and sets refresh_needed, which makes the main loop draw the menu again.
 */
#include "converter/menu_screen.h"

#include "converter/box_chars.h"
#include "converter/directory.h"
#include "converter/file_fields.h"
#include "converter/main_flow.h"
#include "converter/options_area.h"
#include "converter/shell_keys.h"

namespace converter {

namespace {

using namespace box;

std::string run(char ch, int count) {
  return std::string(static_cast<std::size_t>(count), ch);
}

// The text of a box row: a frame character, the inside, a frame character.
std::string framed(char left, std::string_view inside, char right) {
  return left + std::string(inside) + right;
}

// Each row must be exactly 80 characters, 1 + 38 + 1 + 39 + 1, because draw_menu_box prints the
// seven one after another without placing the cursor. In the bottom row the tee comes after 1 + 38
// + 1 + 27 characters, in column 68, where the left side of the right-hand box goes on below it.
std::array<std::string, 7> make_top_rows() {
  const std::string blank_row =
      framed(k_double_vertical, run(' ', 38) + k_vertical + run(' ', 39), k_double_vertical);
  return {
      framed(k_top_left, run(k_double_horizontal, 38) + k_top_tee + run(k_double_horizontal, 39),
             k_top_right),
      framed(k_double_vertical,
             std::string("F1:  Current Directory:               ") + k_vertical +
                 "F2:  Current Picture:                  ",
             k_double_vertical),
      blank_row,
      framed(k_left_tee, run(k_horizontal, 38) + k_cross + run(k_horizontal, 39), k_right_tee),
      framed(k_double_vertical,
             std::string("F3:  Paintex File to Create:          ") + k_vertical +
                 "F4:  Retrieve Paintex Name:            ",
             k_double_vertical),
      blank_row,
      framed(k_bottom_left,
             run(k_double_horizontal, 38) + k_bottom_tee + run(k_double_horizontal, 27) +
                 k_double_tee_down + run(k_double_horizontal, 11),
             k_double_tee_left),
  };
}

// Entry i stands in screen row 8 + i, and its text must be 11 characters to fill columns 69 to 79.
// The blank value rows fall on rows 9, 10, 13 and 16, the same rows that options_area.h names, so
// moving an area means changing both.
std::array<std::string, 17> make_right_rows() {
  auto area = [](std::string_view text) {
    return framed(k_double_vertical, text, k_double_vertical);
  };
  const std::string divider = framed(k_left_tee, run(k_horizontal, 11), k_right_tee);
  const std::string value = area("           ");
  return {
      area("**  Framing"),
      value,
      value,
      divider,  // rows 8 to 11
      area("F6: Sizing "),
      value,
      divider,  // rows 12 to 14
      area("F7:Contrast"),
      value,
      divider,  // rows 15 to 17
      area("F8:  Help  "),
      divider,  // rows 18, 19
      area("F9/10 Quit;"),
      area("Also stops "),
      area("draw & re- "),
      area("turns here."),                           // rows 20 to 23
      k_bottom_left + run(k_double_horizontal, 11),  // row 24 without its corner
  };
}

// On a black and white monitor the pair set by set_screen_colours stays in force, so callers need
// not test for the monitor themselves.
void set_foreground(State& st, int colour) {
  if (!st.bw_monitor) st.platform.video().set_foreground(colour);
}

// Blanks a row of the message area and leaves the cursor at its column 1.
void blank_message_row(State& st, int row) {
  // blank67 is filled by set_up_keys, which must have run; its 67 spaces stop just short of the
  // right-hand box in column 68.
  platform::Video& video = st.platform.video();
  video.locate(row, 1);
  video.print(st.blank67);
  video.locate(row, 1);
}

}  // namespace

const std::array<std::string, 7>& menu_top_rows() {
  static const auto rows = make_top_rows();
  return rows;
}

const std::array<std::string, 17>& menu_right_rows() {
  static const auto rows = make_right_rows();
  return rows;
}

std::string status_line(const State& st) {
  return "    V O R N  --  Convert Printer Art to Paintexs / Vers. " + st.version;
}

// The colours of the whole screen, its boxes and labels.
static void set_screen_colours(State& st) {
  // The border takes the background colour, so the screen looks like one even surface. reset_names
  // sets the colour pair to 0 on 3.
  platform::Video& video = st.platform.video();
  if (st.bw_monitor) {
    video.set_colours(k_black, k_light_grey);
    video.set_border(k_light_grey);
  } else {
    video.set_colours(st.menu_foreground, st.menu_background);
    video.set_border(st.menu_background);
  }
}

void redraw_menu(State& st) {
  platform::Video& video = st.platform.video();
  video.set_text_mode();
  set_screen_colours(st);
  video.clear_screen();
  video.show_cursor(false);
  // The directory is applied before the box is drawn: a message about it
  // stands on the bare screen, and the box follows once it is answered.
  apply_directory(st);
  draw_menu_areas(st);
}

// The show calls do more than paint: view calls this and then reads retrieve_status to decide
// whether the F4 file can be shown.
void draw_menu_areas(State& st) {
  draw_menu_box(st);
  show_dir_field(st);
  show_picture_field(st);
  show_output_field(st);
  show_retrieve_field(st);
  show_framing(st);
  show_sizing(st);
  show_contrast(st);
}

void draw_menu_box(State& st) {
  platform::Video& video = st.platform.video();
  if (st.bw_monitor) {
    video.set_colours(k_light_grey, k_black);
  } else {
    video.set_colours(k_cyan, k_black);
  }
  video.locate(k_status_row, 2);
  video.print(status_line(st));

  set_screen_colours(st);
  // The right-hand rows start at the fixed row 8, so the two parts join only if menu_top is 1:
  // seven rows then end in row 7.
  video.locate(st.menu_top, 1);
  for (const std::string& row : menu_top_rows()) video.print(row);
  int row = k_message_top;
  for (const std::string& text : menu_right_rows()) {
    video.locate(row++, k_right_box_column);
    video.print(text);
  }
  // Printing the last cell would move the cursor past the bottom right and
  // scroll the screen, so the corner goes straight into video memory.
  auto memory = video.memory();
  // A cell takes two bytes, character then attribute, and a row 160: 23 * 160 + 79 * 2 = 3838 for
  // row 24, column 80. The attribute holds the background in its upper half, so 16 * 3 = 48 gives
  // colour 0 on 3; a menu_foreground other than 0 would not show in this corner.
  memory[k_corner_char_offset] = static_cast<uint8_t>(box::k_bottom_right);
  memory[k_corner_attr_offset] =
      static_cast<uint8_t>(st.bw_monitor ? 16 * k_light_grey : 16 * st.menu_background);
  video.touch();
}

void clear_message_area(State& st) {
  platform::Video& video = st.platform.video();
  for (int row = k_message_top; row <= k_message_bottom; ++row) {
    video.locate(row, 1);
    video.print(st.blank67);
  }
  video.locate(k_message_top, 1);
}

void show_message(State& st) {
  platform::Video& video = st.platform.video();
  video.set_foreground(k_black);
  st.screen_intact = false;
  blank_message_row(st, k_message_top);
  // A longer message loses everything past 67 characters, which keeps it out of the right-hand
  // box.
  std::string text = st.message.substr(0, k_message_width);
  text.resize(k_message_width, ' ');
  video.print(text);
  blank_message_row(st, k_message_top + 1);
  video.print("Press RETURN to continue ...");
  // Keys typed ahead are dropped, so an earlier RETURN cannot dismiss a message before it is read.
  flush_keys(st);
  while (!poll_key(st).is(platform::chars::enter) && !st.stop_requested()) {
  }
  // exit_program only requests the end, so callers go on running after this return and must check
  // for it, as run_converter does with ending().
  if (st.stop_requested()) {
    exit_program(st);
    return;
  }
  blank_message_row(st, k_message_top);
  blank_message_row(st, k_message_top + 1);
  video.locate(k_message_top, 1);
  st.refresh_needed = true;
}

void report(State& st, const std::string& text) {
  beep(st);
  st.message = text;
  show_message(st);
}

void show_field(State& st, int row, int column, std::string_view text) {
  platform::Video& video = st.platform.video();
  // Cutting and padding to 32 makes a short name wipe out a longer one shown before, and keeps the
  // text inside its half: columns 7 to 38 on the left, 46 to 77 on the right.
  std::string shown(text.substr(0, k_field_width));
  shown.resize(k_field_width, ' ');
  field_colour(st);
  video.locate(row, column);
  video.print(shown);
  normal_colour(st);
}

void field_colour(State& st) {
  set_foreground(st, st.field_colour_value);
}

void info_colour(State& st) {
  set_foreground(st, k_info_colour);
}

// Undoes field_colour, info_colour or option_colour; text printed before this call would still
// come out in their colour.
void normal_colour(State& st) {
  set_foreground(st, st.menu_foreground);
}

void option_colour(State& st, int colour) {
  set_foreground(st, colour);
}

}  // namespace converter
