/*
 * Runs the file screen: it reads lines until one names a picture, is empty, or the wait is cut
 * short. select_file sorts each line into a change of place, a pattern or a file name, and
 * change_location carries out the first kind. They share dir_result and file_spec in the state: an
 * empty dir_result tells select_file that the change failed and that the message on row 3 must not
 * be drawn over.
 */
#include "viewer/file_selection.h"

#include <vector>

#include "engine/dos/drive_services.h"
#include "engine/platform/video_listing.h"
#include "view/picture_file.h"
#include "view/screens.h"
#include "viewer/dos_names.h"

namespace viewer {
namespace {

constexpr std::string_view k_instruction =
    "RETURN exits; Drive &/or Directory &/or File Spec changes File Display, or";
constexpr std::string_view k_prompt = "Enter filename (.MAC used if no extension): ";
constexpr std::size_t k_directory_buffer_bytes = 128;
constexpr int k_last_row = 25;

// "B:" and "PICS\A.MAC" both count, so the latter enters PICS with A.MAC as the pattern and does
// not open the file.
bool is_location_change(const std::string& line) {
  return line.find('\\') != std::string::npos || line.find(':') == 1;
}

// Selects the drive the line names. False, with the message on row 3, when
// the drive does not exist.
bool select_line_drive(State& state, const std::string& line, Location& here, bool& changed) {
  changed = false;
  if (line[0] == here.drive) return true;
  uint16_t cell = static_cast<uint8_t>(line[0]);
  dos::select_drive(state.platform.dos(), cell);
  // select_drive leaves its outcome in cell. If that is still the old drive, nothing was selected:
  // on C, "Q:" coming back as C gives "No such drive: Q:".
  if (static_cast<char>(cell & 0xFF) == here.drive) {
    write_message_row(state.platform.video(), k_message_row, "No such drive: " + line.substr(0, 2));
    return false;
  }
  changed = true;
  // The path must be that of the new drive, because change_location builds the directory from it.
  here = get_current_location(state.platform.dos());
  return true;
}

}  // namespace

Selection select_file(State& state, Redraw redraw) {
  platform::Video& video = state.platform.video();
  while (true) {
    if (redraw == Redraw::yes) draw_file_screen(state);
    write_message_row(video, 1, k_instruction);
    video.new_line();
    // Without a redraw the line typed before may still stand on this row.
    clear_row(video, 2);
    auto typed = state.platform.read_line_until(k_prompt,
                                                [&state] { return state.platform.file_dropped(); });
    // A request to end the program wins over a dropped file.
    if (!typed) return state.platform.ending() ? Selection::ended : Selection::dropped;
    std::string line = std::move(*typed);
    if (line.empty()) return Selection::empty_line;
    upper_case(line);
    // Tested before the wildcards, so that "C:\PICS\*.MAC" changes the directory as well as the
    // pattern.
    if (is_location_change(line)) {
      change_location(state, line);
      redraw = state.dir_result.empty() ? Redraw::no : Redraw::yes;
    } else if (line.find_first_of("*?") != std::string::npos) {
      state.file_spec = line;
      redraw = Redraw::yes;
    } else {
      state.file_name = make_file_name(line);
      return Selection::file;
    }
  }
}

void draw_file_screen(State& state) {
  set_text_screen(state.platform.video());
  list_files(state);
}

void list_files(State& state) {
  platform::Video& video = state.platform.video();
  video.locate(k_list_row, 1);
  bool listed = false;
  // A pattern such as LONGNAMES.MAC, with nine characters before the dot, never reaches DOS, which
  // would list another pattern's files.
  if (names_fit(state.file_spec)) {
    listed = platform::list_directory(state.platform.dos(), state.file_spec, video).ok();
  } else {
    // The directory line the listing would begin with.
    const Location here = get_current_location(state.platform.dos());
    video.print(std::string(1, here.drive) + ":" + here.path);
    video.new_line();
  }
  if (!listed) {
    video.print("No files found: " + state.file_spec);
    video.new_line();
  }
}

Location get_current_location(dos::Dos& dos) {
  // Filled with spaces because the end of the text is found by stripping them. "C:\PICS", a zero
  // byte and spaces become drive C and path "\PICS".
  std::vector<uint8_t> buffer(k_directory_buffer_bytes, ' ');
  dos::get_current_directory(dos, buffer);
  std::string text(buffer.begin(), buffer.end());
  // Trailing spaces, then the zero byte that ends the directory.
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (!text.empty()) text.pop_back();
  Location here;
  if (!text.empty()) here.drive = text[0];
  here.path = text.size() > 2 ? text.substr(2) : "\\";
  return here;
}

void change_location(State& state, std::string line) {
  platform::Video& video = state.platform.video();
  dos::Dos& dos = state.platform.dos();
  bool drive_changed = false;
  if (line.find(':') == 1) {
    Location here = get_current_location(dos);
    if (!select_line_drive(state, line, here, drive_changed)) {
      state.dir_result.clear();
      return;
    }
    // With "\ART" current on B, "B:PICS" becomes "\ART\PICS", which split_location turns into that
    // directory and "*.MAC".
    line = complete_drive_line(line, here.path);
  }
  LocationSplit split = split_location(std::move(line));
  // Set before the attempt so that the message can name the directory, then emptied if it fails.
  state.dir_result = split.directory;
  if (!names_fit(state.dir_result) || !dos.change_directory(state.dir_result)) {
    write_message_row(video, k_message_row, "No such directory: " + state.dir_result);
    state.dir_result.clear();
    if (drive_changed) {
      // The new drive stays selected: show its list under the message.
      for (int row = k_list_row; row <= k_last_row; ++row) clear_row(video, row);
      list_files(state);
    }
    return;
  }
  // Reached only on success, so a failed change keeps the old pattern.
  state.file_spec = split.spec;
}

}  // namespace viewer
