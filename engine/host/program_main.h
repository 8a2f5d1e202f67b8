// What both programs' main does around their run.
#pragma once

#include <string>

namespace host {

// Runs body(argc, argv) and returns its status. Memory that runs out
// anywhere, in a batch worker too, ends the run with one line
// ("NAME: out of memory") and status 1, never an abort; the platform puts
// the screen back as the stack unwinds. A standard stream that is closed
// is held first, so that no file the program opens takes its place.
int run_program(const std::string& name, int (*body)(int, char**), int argc, char** argv);

}  // namespace host
