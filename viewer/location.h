// The text rules by which a typed line becomes a directory to enter and the
// pattern of the file list. They only build strings; the file-selection
// screen selects the drive and enters the directory.
#pragma once

#include <string>
#include <string_view>

namespace viewer {

inline constexpr std::string_view k_default_spec = "*.MAC";

// A line that begins with a drive and ":" (already checked by the caller)
// made relative to the drive's current directory current_path ("\" at the
// root, else "\" and the path): the rest of the line when it begins with
// "\", else current_path, "\" and the rest; only the drive and ":" become
// current_path and "\*.MAC". One of two leading "\" is dropped.
std::string complete_drive_line(std::string_view line, std::string_view current_path);

struct LocationSplit {
  std::string directory;  // "\" for the root
  std::string spec;       // the pattern after the last "\"
};

// Splits a line holding a "\": the part after the last "\" is the pattern
// ("*.MAC" when the line ends in "\"), the part before it the directory. A
// line with no "." anywhere names a directory as a whole and gets "*.MAC".
LocationSplit split_location(std::string line);

}  // namespace viewer
