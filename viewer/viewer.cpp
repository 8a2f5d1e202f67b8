#include "viewer/viewer.h"

#include "viewer/banner.h"
#include "viewer/dump.h"
#include "viewer/file_selection.h"
#include "viewer/loading.h"
#include "viewer/view_loop.h"

namespace viewer {
namespace {

constexpr int k_refused_status = 1;

void start_up(State& state) {
  platform::Video& video = state.platform.video();
  // The banner goes wherever the cursor stands: no mode is set first.
  for (const std::string& line : banner_lines()) {
    video.print(line);
    video.new_line();
  }
  state.keys.flush_keys();
  state.keys.wait_key();
  if (platform::started_monochrome(state.platform.equipment_byte())) {
    video.print("L.U.X.O. requires a Color Graphics Adaptor.  Sorry.");
    video.new_line();
    // The screen is still the 80-column text screen the program found, so
    // no mode is set, which would only clear the message.
    state.platform.end_program(k_refused_status);
  }
  state.first_load = true;
  state.dir_result.clear();
  state.file_spec = k_default_spec;
  state.dump_code = dump_code_setting(state.platform);
}

// Ends the program on RETURN; any other key returns.
void exit_question(State& state) {
  platform::Video& video = state.platform.video();
  video.clear_screen();
  video.print("RETURN to Exit, any other to get back to prompt: ");
  state.keys.flush_keys();
  if (state.keys.wait_key().is(platform::chars::enter)) {
    video.clear_screen();
    state.platform.end_program(0);
  }
}

// Views the loaded picture, reading it again for every R. False when a
// reload finds the file gone.
bool view_until_left(State& state) {
  const ViewContext context{state.platform, state.keys, state.file_buffer, state.bitmap_buffer};
  ViewSettings settings;
  settings.dump = [&state] {
    dump_image(state.platform, state.keys, state.bitmap_buffer, state.dump_code);
  };
  while (view_picture(context, settings) == ViewEnd::reload_requested) {
    if (!reload(state)) return false;
  }
  return true;
}

}  // namespace

void run_viewer(State& state) {
  start_up(state);
  Selection selection = select_file(state, Redraw::yes);
  while (true) {
    if (selection == Selection::empty_line) {
      exit_question(state);
      selection = select_file(state, Redraw::yes);
    } else if (check_and_load(state) == LoadResult::not_found) {
      selection = select_file(state, Redraw::no);  // the message stays on row 3
    } else if (view_until_left(state)) {
      selection = select_file(state, Redraw::yes);
    } else {
      // The file went away while it was on view: back to the list, with
      // the message that a failed load gives.
      draw_file_screen(state);
      report_not_found(state);
      selection = select_file(state, Redraw::no);
    }
  }
}

}  // namespace viewer
