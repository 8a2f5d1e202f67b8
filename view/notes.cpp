/*
 * Draws a blank three-row box and one line of text in it, at a column chosen by screen mode.
 */
#include "view/notes.h"

#include <string>

namespace viewer {

void show_note(platform::Video& video, const Note& note) {
  const int column = video.mode() == platform::ScreenMode::four_colour ? note.four_colour_column
                                                                       : note.two_colour_column;
  const std::string blank(static_cast<std::size_t>(note.width), ' ');
  for (int row = k_note_text_row - 1; row <= k_note_text_row + 1; ++row) {
    video.locate(row, column);
    video.print(blank);
  }
  // Printed after the box, whose blanks would otherwise erase it.
  video.locate(k_note_text_row, column + 2);
  video.print(note.text);
}

}  // namespace viewer
