// The F2, F3 and F4 fields: the printer-art file to preview, the picture
// file to create, and the picture file to view; each is checked when its
// request is made and again each time the menu is drawn for that request.
#pragma once

#include "converter/state.h"

namespace converter {

inline constexpr uint32_t k_min_picture_length = 7;

void on_f2(State& st);
void on_f3(State& st);
void on_f4(State& st);

// Show the field; for the request in OPTN also check it, and after a
// rejection (with its message) show "NONE" again.
void show_picture_field(State& st);
void show_output_field(State& st);
void show_retrieve_field(State& st);

// The F3 test: the file must not exist and must be creatable (a test file
// is created and deleted again), and the name must be a ".MAC" name. Sets
// output_status; a rejection shows its message and gives false.
bool check_output(State& st);
// The F4 test: the file must exist, hold at least 7 bytes and have a
// ".MAC" name. Sets retrieve_status; a rejection shows its message and
// gives false.
bool check_retrieve(State& st);

}  // namespace converter
