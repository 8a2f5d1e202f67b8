#include "viewer/viewer.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "view/view_loop.h"
#include "viewer/banner.h"
#include "viewer/dump.h"
#include "viewer/file_selection.h"
#include "viewer/loading.h"

namespace viewer {
namespace {

constexpr int k_refused_status = 1;

void reset_state(State& state) {
  state.first_load = true;
  state.dir_result.clear();
  state.file_spec = k_default_spec;
  state.dump_code = dump_code_setting(state.platform);
}

// The adapter test: a machine that started with a monochrome adapter ends
// the program with a message.
void refuse_monochrome(State& state) {
  if (state.platform.ending() || !platform::started_monochrome(state.platform.equipment_byte()))
    return;
  platform::Video& video = state.platform.video();
  video.print("L.U.X.O. requires a Color Graphics Adaptor.  Sorry.");
  video.new_line();
  // The screen is still the 80-column text screen the program found, so
  // no mode is set, which would only clear the message.
  state.platform.request_end(k_refused_status);
}

// The adapter test without the banner, for a run that opens what its
// command line names at once.
void quiet_start_up(State& state) {
  refuse_monochrome(state);
  reset_state(state);
}

// Makes the folder of a DOS path ("D:\PICS\A.MAC", or a folder's own
// path) the current directory of its drive and selects the drive. Returns
// the file's name in that folder (empty for a folder).
std::string enter_place(State& state, const platform::Platform::OpenedPlace& place) {
  dos::Dos& dos = state.platform.dos();
  const std::string& path = place.dos_path;
  const std::size_t slash = path.find_last_of('\\');
  const std::string folder =
      place.is_folder ? path : path.substr(0, std::max<std::size_t>(slash, 3));
  dos.select_drive(path[0] - 'A');
  (void)dos.change_directory(folder.size() == 2 ? folder + "\\" : folder);
  return place.is_folder ? std::string() : path.substr(slash + 1);
}

void start_up(State& state) {
  platform::Video& video = state.platform.video();
  // The banner goes wherever the cursor stands: no mode is set first.
  for (const std::string& line : banner_lines()) {
    video.print(line);
    video.new_line();
  }
  state.keys.flush_keys();
  state.keys.wait_key();
  refuse_monochrome(state);
  reset_state(state);
}

// Ends the program on RETURN; any other key returns.
void exit_question(State& state) {
  platform::Video& video = state.platform.video();
  video.clear_screen();
  video.print("RETURN to Exit, any other to get back to prompt: ");
  state.keys.flush_keys();
  if (state.keys.wait_key().is(platform::chars::enter)) {
    video.clear_screen();
    state.platform.request_end(0);
  }
}

// Views the loaded picture, reading it again for every R. False when a
// reload finds the file gone.
std::optional<ViewEnd> view_until_left(State& state, std::function<bool(int)> browse = {}) {
  const ViewContext context{state.platform, state.keys, state.file_buffer, state.bitmap_buffer,
                            state.file_name};
  ViewSettings settings;
  settings.dump = [&state] {
    dump_image(state.platform, state.keys, state.bitmap_buffer, state.dump_code);
  };
  settings.browse = std::move(browse);
  // A file dropped on the display ends the view: it is opened next.
  settings.stop_requested = [&state] {
    return state.platform.ending() || state.platform.file_dropped();
  };
  ViewEnd end;
  while ((end = view_picture(context, settings)) == ViewEnd::reload_requested) {
    if (!reload(state)) return std::nullopt;
  }
  return end;
}

// The file went away while it was on view: back to the list, with the
// message that a failed load gives.
Selection after_lost_file(State& state) {
  draw_file_screen(state);
  report_not_found(state);
  return select_file(state, Redraw::no);
}

// Views the files of the command line one after the other (Space and
// Backspace step); leaving goes to the file screen of the current file's
// folder.
Selection view_files(State& state, const std::vector<platform::Platform::OpenedPlace>& files) {
  std::size_t at = 0;
  while (true) {
    // Standard input is shown as "STDIN" from the current folder, whose
    // file screen comes after it.
    state.from_standard_input = files[at].standard_input;
    state.file_name = files[at].standard_input ? "STDIN" : enter_place(state, files[at]);
    if (check_and_load(state) == LoadResult::not_found) {
      state.from_standard_input = false;
      draw_file_screen(state);
      report_not_found(state);
      return select_file(state, Redraw::no);
    }
    const auto end =
        view_until_left(state, [&](int step) { return step > 0 ? at + 1 < files.size() : at > 0; });
    state.from_standard_input = false;
    if (!end) return after_lost_file(state);
    if (*end == ViewEnd::next_file) {
      ++at;
    } else if (*end == ViewEnd::previous_file) {
      --at;
    } else if (*end == ViewEnd::stopped) {
      return Selection::dropped;
    } else {
      return select_file(state, Redraw::yes);
    }
  }
}

// The first selection of a run: the banner and the file screen, or what
// the command line names (a folder's file screen, or its files at once).
Selection first_selection(State& state) {
  const auto places = state.platform.opened_places();
  if (places.empty()) {
    start_up(state);
    if (state.platform.ending()) return Selection::ended;
    return select_file(state, Redraw::yes);
  }
  quiet_start_up(state);
  if (state.platform.ending()) return Selection::ended;
  if (places.front().is_folder) {
    enter_place(state, places.front());
    return select_file(state, Redraw::yes);
  }
  std::vector<platform::Platform::OpenedPlace> files;
  for (const auto& place : places) {
    if (!place.is_folder) files.push_back(place);
  }
  return view_files(state, files);
}

// A file dropped on the display is opened as when the command line names
// it; one that cannot be opened leaves the file screen as it is.
Selection open_dropped(State& state) {
  if (const auto place = state.platform.take_dropped_file()) return view_files(state, {*place});
  return select_file(state, Redraw::yes);
}

}  // namespace

void run_viewer(State& state) {
  Selection selection = first_selection(state);
  // Every wait returns at once when the end is requested, and the loop ends.
  while (selection != Selection::ended && !state.platform.ending()) {
    if (selection == Selection::empty_line) {
      exit_question(state);
      selection = select_file(state, Redraw::yes);
    } else if (selection == Selection::dropped) {
      selection = open_dropped(state);
    } else if (check_and_load(state) == LoadResult::not_found) {
      selection = select_file(state, Redraw::no);  // the message stays on row 3
    } else if (const auto end = view_until_left(state)) {
      selection = *end == ViewEnd::stopped ? Selection::dropped : select_file(state, Redraw::yes);
    } else {
      selection = after_lost_file(state);
    }
  }
}

}  // namespace viewer
