#include "converter/command_line.h"

#include <algorithm>

#include "converter/directory.h"
#include "view/key_input.h"

namespace converter {

namespace {

// Six periods go in front of the line, so that an option is never found at
// its very start.
constexpr std::string_view k_line_lead = "......";

// Reads a directory option into drive and dir, which hold the start drive
// and path until then. A value with a drive letter selects that drive to
// test it; a drive that does not exist leaves the start drive and path in
// force. The start drive is selected again afterwards.
void read_directory_option(State& st, std::string_view line, std::string_view option,
                           int start_drive, int& drive, std::string& dir) {
  const std::optional<std::string> value = option_value(line, option);
  if (!value) return;
  if (value->size() < 2 || (*value)[1] != ':') {
    dir = *value;
    return;
  }
  st.dir_spec = *value;
  if (!parse_drive(st)) return;
  drive = st.current_drive;
  dir = st.dir_spec;
  select_drive_letter(st, start_drive);
}

constexpr std::string_view k_charset_switch = "/CHARSET=";

// The options: "/BWMON" alone, the others with a value after their "=".
constexpr std::string_view k_switches[] = {"BWMON", "DDIR=", "IDIR=", "CHARSET="};

}  // namespace

std::optional<std::string> charset_switch_problem(std::string_view command_line) {
  std::string line = std::string(k_line_lead) + std::string(command_line);
  viewer::upper_case(line);
  if (line.find(k_charset_switch) == std::string::npos) return std::nullopt;
  const std::optional<std::string> value = option_value(line, k_charset_switch);
  if (!value || value->empty())
    return std::string(k_charset_switch) + " names no charset (use UTF8 or CP437)";
  if (charset_named(*value)) return std::nullopt;
  return std::string(k_charset_switch) + *value + ": unknown charset (use UTF8 or CP437)";
}

std::vector<std::string> unknown_switches(std::string_view line) {
  std::vector<std::string> unknown;
  std::size_t p = line.find('/');
  while (p != std::string_view::npos) {
    const std::string_view rest = line.substr(p + 1);
    std::size_t next = p + 1;  // where the next switch is looked for
    const auto known = std::find_if(std::begin(k_switches), std::end(k_switches),
                                    [&](std::string_view name) { return rest.starts_with(name); });
    if (known == std::end(k_switches)) {
      // Up to the next blank or the next switch.
      const std::size_t end = std::min(rest.find(' '), rest.find('/'));
      unknown.emplace_back(line.substr(p, end == std::string_view::npos ? end : end + 1));
      if (end != std::string_view::npos)
        next = p + 1 + end;
      else
        next = line.size();
    } else if (known->ends_with('=')) {
      next = std::min(line.size(), line.find(' ', p));  // the value is not looked into
    } else {
      next = p + 1 + known->size();
    }
    p = line.find('/', next);
  }
  return unknown;
}

std::optional<std::string> option_value(std::string_view line, std::string_view option) {
  const std::size_t p = line.find(option);
  if (p == std::string_view::npos || line.size() <= p + option.size()) return std::nullopt;
  std::string_view rest = line.substr(p + option.size());
  return std::string(rest.substr(0, rest.find(' ')));
}

std::optional<std::string> enter_opened_place(State& st) {
  const auto places = st.platform.opened_places();
  if (places.empty()) return std::nullopt;
  const auto& place = places.front();
  const std::string& path = place.dos_path;
  const std::size_t slash = path.find_last_of('\\');
  const std::string folder =
      place.is_folder ? path : path.substr(0, std::max<std::size_t>(slash, 3));
  dos::Dos& dos = st.platform.dos();
  dos.select_drive(path[0] - 'A');
  (void)dos.change_directory(folder);
  if (place.is_folder) return std::nullopt;
  return path.substr(slash + 1);
}

void choose_picture_file(State& st, const std::string& name) {
  st.picture_name = name;
  st.action_requested = true;
  st.OPTN = Optn::preview;
}

void read_command_line(State& st) {
  st.start_dir = read_current_dir(st);
  const int start_drive = static_cast<uint8_t>(st.start_dir[0]);
  std::string start_path = st.start_dir.substr(2);
  if (start_path == "\\") start_path.clear();
  st.help_dir = st.data_dir = st.previous_spec = st.previous_dir = start_path;
  st.help_drive = st.data_drive = st.previous_drive = start_drive;
  st.current_drive = start_drive;

  std::string line = std::string(k_line_lead) + st.platform.command_line();
  viewer::upper_case(line);
  if (line != k_line_lead) {
    if (line.find("/BWMON") != std::string::npos) st.bw_monitor = true;
    // The help file's directory, and the directory the pictures are listed
    // from first.
    read_directory_option(st, line, "/DDIR=", start_drive, st.help_drive, st.help_dir);
    read_directory_option(st, line, "/IDIR=", start_drive, st.data_drive, st.data_dir);
    st.help_dir_given = option_value(line, "/DDIR=").has_value();
    // The charset of the printer-art files (a value that names none stops
    // the program before it starts, see charset_switch_problem).
    if (const auto value = option_value(line, k_charset_switch)) {
      if (const auto charset = charset_named(*value)) st.charset = *charset;
    }
    // Other text is ignored, but a switch that is none of these is most
    // likely mistyped: the menu says so once.
    if (const auto unknown = unknown_switches(line); !unknown.empty()) {
      std::string message =
          unknown.size() == 1 ? "Unknown option ignored:" : "Unknown options ignored:";
      for (const std::string& word : unknown) message += " " + word;
      st.pending_message = message;
    }
  }

  st.dir_spec = st.data_dir;
  if (st.dir_spec.find('.') == std::string::npos) st.dir_spec += "\\*.*";
  if (st.dir_spec.size() >= 2 && st.dir_spec[0] == '\\' && st.dir_spec[1] == '\\') {
    st.dir_spec.erase(0, 1);
  }
  const SpecParts parts = split_spec(st.dir_spec);
  st.dir_part = parts.dir_part;
  st.file_pattern = parts.file_pattern;
  st.current_drive = select_drive_letter(st, st.data_drive);
}

}  // namespace converter
