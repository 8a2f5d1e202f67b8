// The F1 field: the working drive, directory and file pattern, the list of
// matching files in the message area, and the return to the last directory
// known to be good after a bad entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "converter/state.h"

namespace converter {

struct SpecParts {
  std::string dir_part;  // before the last backslash; empty for the root
  std::string file_pattern;
};

// Splits a directory and pattern: "*.*" is the pattern when the text ends in
// a backslash or has no period at all. A text without any backslash is all
// pattern, in the current directory.
SpecParts split_spec(std::string_view spec);

// The current drive and directory: "C:\" at the root, else "C:\PATH".
std::string read_current_dir(State& st);

// Selects the drive of an upper-case letter; returns the letter of the
// drive current afterwards (the previous one when the drive does not exist).
int select_drive_letter(State& st, int letter);

// Takes the drive letter and colon off dir_spec and selects that drive,
// which becomes current_drive. False when the drive does not exist: the
// previous drive then stays selected and current_drive is not changed.
[[nodiscard]] bool parse_drive(State& st);

// The F1 handler.
void on_f1(State& st);
void show_dir_field(State& st);

// Applies dir_spec: selects its drive, enters its directory and lists the
// matching files; after a failure, the message and the previous directory.
void apply_directory(State& st);
void list_files(State& st);
void no_such_directory(State& st);
void restore_directory(State& st);

// The listing as the message area shows it: the directory line, the 18
// character cells three to a row, then the free-space line. When the cells
// need more rows than the area has, the last rows that fit are followed by
// a note. listing_rows are the rows of the listing as written on a full
// 80-column screen.
std::vector<std::string> fit_listing(const std::vector<std::string>& listing_rows,
                                     const std::string& current_dir);

}  // namespace converter
