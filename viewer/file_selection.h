// The file-selection screen: the list of the current directory's entries
// that match the pattern, and the line that names a picture or changes the
// drive, the directory or the pattern.
#pragma once

#include <string>

#include "engine/dos/dos.h"
#include "viewer/state.h"

namespace viewer {

enum class Redraw { yes, no };
// What the file screen ends with: a file name typed, an empty line, or a
// file dropped on the display (waiting in the platform).
// ended: the end of the program was requested while the line was typed.
enum class Selection { file, empty_line, dropped, ended };

inline constexpr int k_message_row = 3;
inline constexpr int k_list_row = 4;

// With Redraw::yes the text screen is cleared and the list drawn first;
// with Redraw::no only the instruction line and the prompt are written
// again. Returns with state.file_name set, or when the line was empty.
Selection select_file(State& state, Redraw redraw);

// The text screen, cleared, with the file list from row 4.
void draw_file_screen(State& state);
void list_files(State& state);

// The drive and directory change of an upper-cased line; sets dir_result
// (empty on failure, with the message on row 3) and, on success, file_spec.
void change_location(State& state, std::string line);

struct Location {
  char drive = 'C';
  std::string path;  // "\" at the root, else "\" and the path
};
Location get_current_location(dos::Dos& dos);

}  // namespace viewer
