// The converter's command line: "/BWMON" (no colours), "/DDIR=" (where the
// help data file is), "/IDIR=" (the directory to start in) and "/CHARSET="
// (UTF8 or CP437: how printer-art files are read), found anywhere in the
// line, in any case; each value runs to the next blank.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/state.h"

namespace converter {

// The value of an option such as "/IDIR=" in an upper-cased line: the text
// after the "=" up to the first blank; nothing when the option is missing
// or nothing at all follows its "=".
std::optional<std::string> option_value(std::string_view line, std::string_view option);

// The host file or folder named on the command line (vorn FILE.TXT): its
// folder (or the folder itself) becomes the current directory of its drive,
// which is selected, so that the menu starts there. Returns the file's name
// in that folder, to be chosen in F2; nothing for a folder or without one.
std::optional<std::string> enter_opened_place(State& st);

// Chooses the file in F2 as if its name had been typed and accepted.
void choose_picture_file(State& st, const std::string& name);

// What is wrong with the "/CHARSET=" switch of a command line (in any
// case): a value that names no charset, or none at all. Nothing when the
// switch is missing or names UTF8, UTF-8 or CP437.
std::optional<std::string> charset_switch_problem(std::string_view command_line);

// The words of an upper-cased command line that begin with "/" and are none
// of the options ("/BWMON", "/DDIR=", "/IDIR=", "/CHARSET="), in order:
// what the converter ignores but names once on the menu's message line.
// Options may follow each other in one word ("/BWMON/IDIR=ART"); the value
// of an option runs to the next blank and is not looked into.
std::vector<std::string> unknown_switches(std::string_view line);

// Sets start_dir, bw_monitor, charset, help_drive/help_dir, data_drive/data_dir,
// the previous directory, dir_spec with dir_part and file_pattern, and
// selects the data drive (current_drive); names the unknown switches in
// pending_message.
void read_command_line(State& st);

}  // namespace converter
