// Where the programs' own files lie: their modules and the data folder
// (the converter's help file, the sample pictures). Both are found from the
// running program's folder by a path fixed when the build was configured
// (from the binary folder to the module folder and to the data folder of
// the install layout), so a whole install tree can be moved elsewhere.
// Programs that lie in the build tree also look where the build keeps them;
// nothing else is guessed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

// The folders to look for the programs' modules in (program_module.h), in
// order: the installed module folder, then, for a build-tree program, the
// build's lib/ folder.
// Empty when the program's own folder cannot be told.
std::vector<std::string> module_folders();

// The first of the data folders (installed, then the source tree's data/
// for a build-tree program) that exists.
std::optional<std::string> program_data_folder();

}  // namespace host
