#include "converter/help_file.h"

#include "converter/directory.h"
#include "converter/field_editor.h"
#include "converter/menu_screen.h"
#include "converter/shell_keys.h"

namespace converter {

namespace {

constexpr std::string_view k_page_end = "SCRN";
constexpr std::string_view k_help_end = "END";

std::string cut(std::string line) {
  if (line.size() > static_cast<std::size_t>(k_message_width)) line.resize(k_message_width);
  return line;
}

// Waits for any key between pages; false when F9 or F10 ended the wait
// (the stop request is then dropped: it only ends the help).
bool wait_for_page_key(State& st) {
  normal_colour(st);
  flush_keys(st);
  while (true) {
    const bool pressed = !poll_key(st).empty();
    if (st.stop_requested()) {
      st.stop_request = StopRequest::none;
      return false;
    }
    if (pressed) return true;
  }
}

void show_page(State& st, const HelpPage& page) {
  platform::Video& video = st.platform.video();
  clear_message_area(st);
  field_colour(st);
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    if (i > 0) video.new_line();
    video.print(page.lines[i]);
  }
}

void show_help_pages(State& st, dos::Handle handle) {
  dos::Dos& dos = st.platform.dos();
  HelpReader reader([&dos, handle]() -> std::optional<std::string> {
    auto line = dos.read_line(handle);
    if (!line) return std::nullopt;
    return *line;
  });
  while (true) {
    const HelpPage page = reader.next_page();
    show_page(st, page);
    if (!page.more || !wait_for_page_key(st)) return;
  }
}

// The help file where /DDIR= or the start directory puts it; without /DDIR=
// and without the file there, the one on the drive of the programs' own
// files, so that an installed converter has its help from any folder.
dos::Result<dos::Handle> open_help_file(State& st) {
  dos::Dos& dos = st.platform.dos();
  auto handle = dos.open_read(st.help_path);
  if (handle || st.help_dir_given) return handle;
  const std::optional<char> own = st.platform.program_drive();
  if (!own) return handle;
  if (auto installed = dos.open_read(std::string(1, *own) + ":\\" + std::string(k_help_file_name)))
    return installed;
  return handle;
}

}  // namespace

HelpPage HelpReader::next_page() {
  HelpPage page;
  std::optional<std::string> first = carried_ ? std::move(carried_) : source_();
  carried_.reset();
  if (!first) return page;                       // the file has ended
  page.lines.push_back(cut(std::move(*first)));  // a page's first line is always text
  while (true) {
    std::optional<std::string> line = source_();
    if (!line || *line == k_help_end) return page;
    if (*line == k_page_end) {
      page.more = true;
      return page;
    }
    if (page.lines.size() == static_cast<std::size_t>(k_message_rows)) {
      carried_ = std::move(line);
      page.more = true;
      return page;
    }
    page.lines.push_back(cut(std::move(*line)));
  }
}

void on_f8(State& st) {
  platform::Video& video = st.platform.video();
  dos::Dos& dos = st.platform.dos();
  st.screen_intact = false;
  // A help directory that ends in a backslash (a root directory given as
  // /DDIR=D:\ for example) gets no second one.
  const bool ends_in_backslash = !st.help_dir.empty() && st.help_dir.back() == '\\';
  st.help_path = st.help_dir + (ends_in_backslash ? "" : "\\") + std::string(k_help_file_name);
  const bool other_drive = st.help_drive != st.current_drive;
  if (other_drive) select_drive_letter(st, st.help_drive);
  if (auto handle = open_help_file(st)) {
    show_help_pages(st, *handle);
    dos.close_after_reading(*handle);
  } else {
    clear_message_area(st);
    field_colour(st);
    video.print(" Cannot find " + st.help_path + ".");
    video.new_line();
    video.print(" Help is not available.");
  }
  normal_colour(st);
  // The help stays in the message area; with screen_intact cleared the next
  // F1, even with nothing typed, draws the menu and its list again.
  edit_at(st, 1, 6, 0);
  if (other_drive) select_drive_letter(st, st.current_drive);
}

}  // namespace converter
