/*
 * Takes a typed drive, directory and pattern, makes it the working directory and shows the
 * matching files. on_f1 stores the entry in dir_spec and the old place in the previous_ fields;
 * apply_directory brings dir_spec into the form of a path from the root, and enter_and_list
 * splits, enters and lists it. A failure is reported by fail_directory, which goes back to the
 * previous place through the same enter_and_list, and to the root if that fails as well.
 */
#include "converter/directory.h"

#include <vector>

#include "converter/field_editor.h"
#include "converter/menu_screen.h"
#include "engine/dos/drive_services.h"
#include "engine/platform/video_listing.h"

namespace converter {

namespace {

constexpr std::size_t k_directory_buffer_bytes = 128;
constexpr std::size_t k_cell_width = 18;
// 80 / 18 gives 4 cells in a row of the full screen; the narrower message area takes fewer, so the
// cells have to be laid out again.
constexpr std::size_t k_cells_per_screen_row = platform::k_text_columns / k_cell_width;
constexpr std::size_t k_cells_per_area_row = k_message_width / k_cell_width;
constexpr std::string_view k_more_note =
    "  ... more entries than fit here: narrow the pattern with F1";

bool starts_with_backslash(std::string_view s) {
  return !s.empty() && s.front() == '\\';
}

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool has_drive(std::string_view s) {
  return s.size() >= 2 && s[1] == ':';
}

// "\\X" loses one of its two leading backslashes.
std::string drop_double_backslash(std::string s) {
  if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') s.erase(0, 1);
  return s;
}

// The listing on a scratch screen that nobody sees, read back as rows.
dos::Result<std::vector<std::string>> scratch_listing(State& st, std::string_view pattern) {
  platform::Video scratch;
  auto listed = platform::list_directory(st.platform.dos(), pattern, scratch);
  if (!listed) return util::fail(listed.error());
  std::vector<std::string> rows;
  for (int row = 1; row <= platform::k_text_rows; ++row) {
    std::string text;
    for (int column = 1; column <= platform::k_text_columns; ++column) {
      text += static_cast<char>(scratch.char_at(row, column));
    }
    rows.push_back(trim_right(text));
  }
  return rows;
}

// Steps 5 to 7 of applying a directory: split, enter, list. `restoring`
// tells that this is the return to the previous directory after a failure.
void enter_and_list(State& st, bool restoring);

// A return to the previous directory that fails as well would only lead to
// the same failure again: the root of the current drive is then used, which
// is always there and is shown without a list.
void fall_back_to_root(State& st) {
  (void)st.platform.dos().change_directory("\\");  // the root is always there
  st.dir_spec = "\\";
  st.dir_part.clear();
  st.file_pattern = "*.*";
  // The place to return to becomes the root as well, so that a later failure does not lead back to
  // the directory that has just failed.
  st.previous_spec = st.dir_spec;
  st.previous_dir.clear();
  st.previous_drive = st.current_drive;
  clear_message_area(st);
  st.platform.video().print(std::string(1, static_cast<char>(st.current_drive)) + ":" +
                            st.dir_spec);
}

// A first failure goes to restore_directory, which enters the previous place with restoring set. A
// second failure then arrives here with that flag and ends at the root, which keeps the two from
// calling each other without end.
void fail_directory(State& st, const std::string& text, bool restoring) {
  report(st, text);
  if (restoring) {
    st.screen_intact = true;
    st.refresh_needed = false;
    fall_back_to_root(st);
    return;
  }
  restore_directory(st);
}

void list_matching(State& st, bool restoring) {
  // Without a period dir_spec holds no pattern, so the directory is shown by name alone and no
  // files are searched.
  if (st.dir_spec.find('.') == std::string::npos) {
    st.platform.video().locate(k_message_top, 1);
    st.platform.video().print(std::string(1, static_cast<char>(st.current_drive)) + ":" +
                              st.dir_spec);
    return;
  }
  // The pattern carries no path: the listing relies on enter_and_list having already changed to
  // the directory.
  auto rows = scratch_listing(st, st.file_pattern);
  if (!rows) {
    fail_directory(st, "No files found: " + st.dir_spec, restoring);
    return;
  }
  platform::Video& video = st.platform.video();
  int row = k_message_top;
  for (const std::string& line : fit_listing(*rows, read_current_dir(st))) {
    video.locate(row++, 1);
    video.print(line);
  }
}

void enter_and_list(State& st, bool restoring) {
  SpecParts parts = split_spec(st.dir_spec);
  st.dir_part = parts.dir_part;
  st.file_pattern = parts.file_pattern;
  dos::Result<void> entered;
  // An empty dir_part has two meanings. "\*.PIC" names the root, which must be entered, while
  // "*.PIC" stays in the current directory; only dir_spec still shows the difference.
  if (!st.dir_part.empty()) {
    entered = st.platform.dos().change_directory(st.dir_part);
  } else if (starts_with_backslash(st.dir_spec)) {
    entered = st.platform.dos().change_directory("\\");
  }
  if (!entered) {
    fail_directory(st, "No such drive/directory: " + st.dir_entered, restoring);
    return;
  }
  list_matching(st, restoring);
}

}  // namespace

SpecParts split_spec(std::string_view spec) {
  std::string s(spec);
  std::size_t last = s.rfind('\\');
  if (last != std::string::npos && last + 1 == s.size()) {
    s += "*.*";
  } else if (s.find('.') == std::string::npos) {
    // "\ART" becomes "\ART\*.*" of 8 characters, and 8 - 4 = 4 is the index of the added
    // backslash, which gives "\ART" and "*.*". A last name with a period is taken as the pattern
    // instead.
    s += "\\*.*";
    last = s.size() - 4;
  }
  if (last == std::string::npos) return {"", s};
  return {s.substr(0, last), s.substr(last + 1)};
}

int select_drive_letter(State& st, int letter) {
  // The cell carries the letter in and the letter of the drive then current out, so it is read
  // again after the call.
  uint16_t cell = static_cast<uint16_t>(letter & 0xFF);
  dos::select_drive(st.platform.dos(), cell);
  return cell & 0xFF;
}

std::string read_current_dir(State& st) {
  // Filled with spaces so that trim_right can cut the unused end; the zero byte is then the last
  // character and is taken off separately.
  std::vector<uint8_t> buffer(k_directory_buffer_bytes, ' ');
  dos::get_current_directory(st.platform.dos(), buffer);
  std::string text = trim_right(std::string(buffer.begin(), buffer.end()));
  if (!text.empty()) text.pop_back();  // the zero byte that ends the path
  return text;
}

bool parse_drive(State& st) {
  const int letter = static_cast<uint8_t>(st.dir_spec[0]);
  // The caller has checked with has_drive that two characters are there. "B:\ART" leaves "\ART",
  // and "B:" alone leaves an empty text.
  st.dir_spec = st.dir_spec.size() > 2 ? st.dir_spec.substr(2) : "";
  int drive = letter;
  if (letter != st.previous_drive) {
    drive = select_drive_letter(st, letter);
    // A drive that does not exist leaves the previous one selected.
    if (drive == st.previous_drive) return false;
  }
  st.current_drive = drive;
  return true;
}

void on_f1(State& st) {
  edit_at(st, k_upper_field_row, k_left_field_column, k_field_max);
  if (st.platform.ending()) return;
  // When the screen is not intact, even an empty or unchanged entry goes on to redraw_menu;
  // otherwise such an entry only shows the field again.
  if (!st.screen_intact) {
    st.screen_intact = true;
  } else if (st.edit_buffer.empty() || st.edit_buffer == st.dir_spec) {
    show_dir_field(st);
    return;
  }
  if (!st.edit_buffer.empty()) {
    // Saved before dir_spec is overwritten, since a failure of the new entry returns to these
    // values.
    st.previous_spec = st.dir_spec;
    st.previous_dir = st.dir_part;
    st.previous_drive = st.current_drive;
    st.dir_spec = st.edit_buffer;
  }
  redraw_menu(st);
}

void show_dir_field(State& st) {
  show_field(st, k_upper_field_row, k_left_field_column, st.dir_spec);
}

void apply_directory(State& st) {
  clear_message_area(st);
  // Keeps the entry as typed for the error message, because dir_spec is rewritten below.
  st.dir_entered = st.dir_spec;
  if (has_drive(st.dir_spec)) {
    if (!parse_drive(st)) {
      no_such_directory(st);
      return;
    }
    if (st.current_drive != st.previous_drive) {
      // The new drive's own current directory is where a failure returns to.
      const std::string here = read_current_dir(st);
      // "C:\ART" gives "\ART" and the spec "\ART\*.*". At the root, "C:\" gives "\", and the
      // joined "\\*.*" loses one backslash.
      st.previous_dir = here.size() > 2 ? here.substr(2) : "\\";
      st.previous_spec = drop_double_backslash(st.previous_dir + "\\*.*");
      st.previous_drive = st.current_drive;
    }
  }
  // "*.PIC" typed in "\ART" becomes "\ART\*.PIC". If previous_dir is "\", the join starts with two
  // backslashes, and the first is erased below.
  if (!starts_with_backslash(st.dir_spec)) st.dir_spec = st.previous_dir + "\\" + st.dir_spec;
  if (st.dir_spec.size() > 1) {
    if (st.dir_spec[0] == '\\' && st.dir_spec[1] == '\\') {
      st.dir_spec.erase(0, 1);
    } else if (st.dir_spec.back() == '\\') {
      // "\ART\" becomes "\ART", while a lone "\" is kept by the length test above.
      st.dir_spec.pop_back();
    }
  }
  enter_and_list(st, false);
}

void list_files(State& st) {
  list_matching(st, false);
}

void no_such_directory(State& st) {
  fail_directory(st, "No such drive/directory: " + st.dir_entered, false);
}

void restore_directory(State& st) {
  st.screen_intact = true;
  st.refresh_needed = false;
  st.dir_spec = st.previous_spec;
  st.dir_part = st.previous_dir;
  // The drive reported back is stored, not the one asked for, as the selection may not have
  // succeeded.
  st.current_drive = select_drive_letter(st, st.previous_drive);
  enter_and_list(st, true);
}

std::vector<std::string> fit_listing(const std::vector<std::string>& listing_rows,
                                     const std::string& current_dir) {
  std::vector<std::string> rows = listing_rows;
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string free_line;
  // Taken out before the cells are cut up, so that the free space is still shown when files have
  // to be left out.
  if (!rows.empty() && rows.back().find("Bytes free") != std::string::npos) {
    free_line = rows.back();
    rows.pop_back();
  }
  // On a long listing the screen scrolled and the directory line is gone.
  bool complete = !rows.empty() && has_drive(rows.front());
  const std::string dir_line = complete ? rows.front() : current_dir;
  std::vector<std::string> cells;
  for (std::size_t r = complete ? 1 : 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < k_cells_per_screen_row; ++c) {
      const std::size_t at = c * k_cell_width;
      if (at >= rows[r].size()) break;
      std::string cell = rows[r].substr(at, k_cell_width);
      // Blank cells are dropped, so the remaining ones close up.
      if (trim_right(cell).empty()) continue;
      cell.resize(k_cell_width, ' ');
      cells.push_back(cell);
    }
  }
  const std::size_t room = k_message_rows - 2;  // besides the directory and free lines
  // Rounds up: at three cells to a row, 10 cells need (10 + 2) / 3 = 4 rows.
  std::size_t cell_rows = (cells.size() + k_cells_per_area_row - 1) / k_cells_per_area_row;
  if (cell_rows > room) complete = false;
  // The note takes one row from the cells: directory line, room - 1 rows, note and free line
  // together make k_message_rows.
  if (!complete) cell_rows = std::min(cell_rows, room - 1);

  std::vector<std::string> out{dir_line.substr(0, k_message_width)};
  for (std::size_t r = 0; r < cell_rows; ++r) {
    std::string line;
    for (std::size_t c = 0; c < k_cells_per_area_row; ++c) {
      const std::size_t i = r * k_cells_per_area_row + c;
      if (i < cells.size()) line += cells[i];
    }
    out.push_back(trim_right(line));
  }
  if (!complete) out.emplace_back(k_more_note);
  if (!free_line.empty()) out.push_back(free_line.substr(0, k_message_width));
  return out;
}

}  // namespace converter
