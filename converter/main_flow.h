// The top of the interactive converter: start-up (command line, F9 and F10
// traps, banner, adapter test, shape table) and the main loop that draws the
// menu, waits for a request in the key loop and carries out the request
// named by OPTN: a preview, a conversion, or a view.
#pragma once

#include <string>
#include <vector>

#include "converter/state.h"

namespace converter {

inline constexpr int k_error_status = 1;

// The banner lines, top to bottom (the last is empty).
std::vector<std::string> banner_lines(const State& st);

// Arms F9 and F10 for the whole run; clears the function keys' strings.
void set_up_keys(State& st);
void on_f9(State& st);
void on_f10(State& st);

// Menu colours, "NONE" file fields, OPTN menu and a cleared screen.
void reset_names(State& st);
// After a view: normal sizing, Normal contrast, the F2 field "NONE.PIC".
void reset_options(State& st);

// Text screen, colours 7 on 0, cleared; requests the end of the program
// (status 0), after which every wait returns and the caller unwinds.
void exit_program(State& st);

// Runs the interactive converter until the end of the program is
// requested, then returns.
void run_converter(State& st);

}  // namespace converter
