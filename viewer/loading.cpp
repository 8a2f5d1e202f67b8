/*
 * Fills the two buffers of the state with the picture to show, from disk or from standard input.
 * check_and_load adds the name tests and the message to reload, which does the loading and can be
 * called alone to read the same picture again.
 */
#include "viewer/loading.h"

#include <algorithm>

#include "view/picture_file.h"
#include "view/screens.h"
#include "viewer/dos_names.h"
#include "viewer/file_selection.h"

namespace viewer {

LoadResult check_and_load(State& state) {
  // Standard input has no name to test, and reload does not fail for it.
  if (state.from_standard_input) return reload(state) ? LoadResult::loaded : LoadResult::not_found;
  if (!names_fit(state.file_name) || !file_exists(state.platform.dos(), state.file_name) ||
      !reload(state)) {
    report_not_found(state);
    return LoadResult::not_found;
  }
  return LoadResult::loaded;
}

bool reload(State& state) {
  // first_load is cleared only after a success, so after a failed first load the next attempt
  // still counts as the first.
  const LoadRequest request = state.first_load ? LoadRequest::first : LoadRequest::later;
  if (state.from_standard_input) {
    // Read once at start-up; R shows the same bytes again.
    const std::span<const uint8_t> bytes = state.platform.standard_input();
    const std::size_t kept = std::min(bytes.size(), state.file_buffer.bytes.size());
    std::copy_n(bytes.begin(), kept, state.file_buffer.data());
    // Zeros the rest, so that no bytes of an earlier picture remain behind a shorter one.
    std::fill(state.file_buffer.data() + kept,
              state.file_buffer.data() + state.file_buffer.bytes.size(), 0);
    prepare_load(state.bitmap_buffer,
                 static_cast<uint32_t>(std::min<std::size_t>(bytes.size(), k_max_picture_length)),
                 request);
    state.first_load = false;
    return true;
  }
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
