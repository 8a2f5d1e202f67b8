#include "viewer/location.h"

namespace viewer {
namespace {

void drop_doubled_backslash(std::string& line) {
  if (line.size() >= 2 && line[0] == '\\' && line[1] == '\\') line.erase(0, 1);
}

}  // namespace

std::string complete_drive_line(std::string_view line, std::string_view current_path) {
  std::string result;
  if (line.size() > 2) {
    result = line.substr(2);
    if (result.front() != '\\') result = std::string(current_path) + "\\" + result;
  } else {
    result = std::string(current_path) + "\\" + std::string(k_default_spec);
  }
  drop_doubled_backslash(result);
  return result;
}

LocationSplit split_location(std::string line) {
  // Positions count from 1 here; 0 means no "\" was found.
  std::size_t last_slash = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') continue;
    last_slash = i + 1;
    if (i + 1 == line.size()) {
      line += k_default_spec;
      break;
    }
  }
  // Only the whole line is looked at for a ".", so a ".." part makes the
  // last name a pattern ("..\PICS" lists PICS in the parent), while a "."
  // in a directory part followed by a trailing "\" still names a directory.
  if (line.find('.') == std::string::npos) {
    last_slash = line.size() + 1;
    line += "\\";
    line += k_default_spec;
  }
  LocationSplit split;
  split.spec = line.substr(last_slash);
  if (last_slash == 1) {
    split.directory = "\\";
  } else if (last_slash > 1) {
    split.directory = line.substr(0, last_slash - 1);
  }
  return split;
}

}  // namespace viewer
