// The one-line editor of the function keys: collects up to edit_max typed
// characters at (edit_row, edit_col) and ends on RETURN or on any extended
// key, which stays in key_code for the key loop.
#pragma once

#include "converter/state.h"

namespace converter {

// Edits at (edit_row, edit_col) into edit_buffer. With edit_max 0 it only
// waits for RETURN or an extended key. A stop request (F9, F10) ends the
// program, except while the information screen's options are being changed
// (options_only), where it ends the wait and leaves the stop to the key
// loop.
void edit_field(State& st);

// Sets edit_row, edit_col and edit_max and runs edit_field.
void edit_at(State& st, int row, int column, int max_length);

inline constexpr int k_field_max = 32;

}  // namespace converter
