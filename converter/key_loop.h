// The function-key loop of the menu (F1 to F8) and, with options_only, of the
// information screen (F5 to F7; RETURN ends it).
#pragma once

#include "converter/state.h"
#include "engine/util/pc_keys.h"

namespace converter {

inline constexpr int k_first_function_scan = platform::scan::f1;
inline constexpr int k_last_function_scan = platform::scan::f10 + 1;  // one past F10
inline constexpr int k_function_base = platform::scan::f1 - 1;        // F1 is function key 1

// On the menu: returns once F2, F3 or F4 made a valid request and was ended
// with RETURN or its own key; a stop request ends the program. On the
// information screen: returns on RETURN or a stop request.
void key_loop(State& st);

// Runs the handler of function key 1 to 11 (11 has none).
void run_function_key(State& st, int function_number);

}  // namespace converter
