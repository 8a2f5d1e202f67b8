// The converter's command line: "/BWMON" (no colours), "/DDIR=" (where the
// help data file is) and "/IDIR=" (the directory to start in), found
// anywhere in the line, in any case; each value runs to the next blank.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "converter/state.h"

namespace converter {

// The value of an option such as "/IDIR=" in an upper-cased line: the text
// after the "=" up to the first blank; nothing when the option is missing
// or nothing at all follows its "=".
std::optional<std::string> option_value(std::string_view line, std::string_view option);

// Sets start_dir, bw_monitor, help_drive/help_dir, data_drive/data_dir,
// the previous directory, dir_spec with dir_part and file_pattern, and
// selects the data drive (current_drive).
void read_command_line(State& st);

}  // namespace converter
