#include "view/screens.h"

#include <string>

namespace viewer {

void set_text_screen(platform::Video& video) {
  video.set_text_mode();
}

void set_two_colour_screen(platform::Video& video) {
  video.set_two_colour_mode();
}

void set_four_colour_screen(platform::Video& video) {
  video.set_four_colour_mode();
  video.set_background_and_palette(k_four_colour_background, k_four_colour_palette);
}

void clear_row(platform::Video& video, int row) {
  // 79, not 80: a space in the last column would move the cursor on and
  // scroll the screen at the bottom row.
  static const std::string k_blank(79, ' ');
  video.locate(row, 1);
  video.print(k_blank);
  video.locate(row, 1);
}

void write_message_row(platform::Video& video, int row, std::string_view text) {
  clear_row(video, row);
  video.print(text);
}

}  // namespace viewer
