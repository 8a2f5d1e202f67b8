#include "viewer/loading.h"

#include "view/picture_file.h"
#include "view/screens.h"
#include "viewer/dos_names.h"
#include "viewer/file_selection.h"

namespace viewer {

LoadResult check_and_load(State& state) {
  if (!names_fit(state.file_name) || !file_exists(state.platform.dos(), state.file_name) ||
      !reload(state)) {
    report_not_found(state);
    return LoadResult::not_found;
  }
  return LoadResult::loaded;
}

bool reload(State& state) {
  const LoadRequest request = state.first_load ? LoadRequest::first : LoadRequest::later;
  if (!read_picture(state.platform.dos(), state.file_name, state.file_buffer, state.bitmap_buffer,
                    request)) {
    return false;
  }
  state.first_load = false;
  return true;
}

void report_not_found(State& state) {
  write_message_row(state.platform.video(), k_message_row, "File not found: " + state.file_name);
}

}  // namespace viewer
