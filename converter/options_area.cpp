/*
 * Draws the current framing, sizing and contrast values in the right-hand box and handles the keys
 * that change them. Each key handler stores its option in State first, because the sizing and
 * contrast redraws read it back from there, and then passes control to edit_at.
 */
#include "converter/options_area.h"

#include "converter/field_editor.h"
#include "converter/menu_screen.h"
#include "converter/render/render_line.h"

namespace converter {

namespace {

constexpr int k_light_green = 10;
constexpr int k_light_blue = 9;
constexpr int k_light_magenta = 13;
constexpr int k_brown = 6;
constexpr int k_light_red = 12;
constexpr char k_sun = 15;  // the sun of code page 437

// Where the option keys wait: on the top border, out of the way.
constexpr int k_wait_row = 1;
constexpr int k_wait_column_left = 6;
constexpr int k_wait_column_right = 45;

// Every value is 11 characters wide, so printing one covers columns 69 to 79 and overwrites the
// old value without clearing. The colour stays set afterwards; callers restore it with
// normal_colour.
void show_value(State& st, int row, const OptionText& value) {
  platform::Video& video = st.platform.video();
  option_colour(st, value.colour);
  video.locate(row, k_option_column);
  video.print(value.text);
}

}  // namespace

OptionText sizing_text(Sizing sizing) {
  if (sizing == Sizing::squeezed) return {"  squeezed ", k_brown};
  return {"   NORMAL  ", k_light_magenta};
}

OptionText contrast_text(int contrast) {
  switch (contrast) {
    case 0:
      return {"  s o f t  ", k_light_green};
    case 2:
      return {"  ENHANCED ", k_light_magenta};
    case 3:
      return {"  *CRISPY* ", k_brown};
    case 4:
      // The std::string is needed: adding a char to a bare literal would move a pointer instead of
      // joining text. The pieces make 2 + 1 + 8 = 11 characters.
      return {std::string(" S") + k_sun + "LARIZED ", k_light_red};
    default:
      return {"   Normal  ", k_light_blue};
  }
}

void show_framing(State& st) {
  show_value(st, k_framing_rows[0], {"  VERTICAL ", k_light_magenta});
  // Matters only with /BWMON, where option_colour does nothing and the second row prints in black;
  // otherwise show_value replaces this colour at once.
  st.platform.video().set_foreground(k_black);
  show_value(st, k_framing_rows[1], {" --EXACT-- ", k_light_green});
  normal_colour(st);
}

void show_sizing(State& st) {
  show_value(st, k_sizing_row, sizing_text(st.sizing));
  normal_colour(st);
}

void show_contrast(State& st) {
  // Without colours the value is black, like everything else.
  if (st.bw_monitor) st.platform.video().set_foreground(k_black);
  show_value(st, k_contrast_row, contrast_text(st.contrast));
  normal_colour(st);
}

void on_f5(State& st) {
  st.framing = Framing::vertical;
  show_framing(st);
  edit_at(st, k_wait_row, k_wait_column_left, 0);
}

void on_f6(State& st) {
  st.sizing = st.squeezed() ? Sizing::normal : Sizing::squeezed;
  show_sizing(st);
  edit_at(st, k_wait_row, k_wait_column_right, 0);
}

void on_f7(State& st) {
  // Past k_max_contrast the value wraps to 0, soft, and the next press gives 1, Normal.
  st.contrast = st.contrast + 1 > render::k_max_contrast ? 0 : st.contrast + 1;
  show_contrast(st);
  edit_at(st, k_wait_row, k_wait_column_left, 0);
}

}  // namespace converter
