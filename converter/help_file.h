// F8: pages of help text from the help data file "VORNHELP.DAT" in the
// message area. After the first line of a page, a line "SCRN" ends the page
// (a key turns to the next) and a line "END" ends the help; every other line
// is text. The end of the file ends the help too, a page that would pass the
// message area's 17 rows goes on on a new page after a key, and lines are
// cut at the area's 67 columns.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "converter/state.h"

namespace converter {

inline constexpr std::string_view k_help_file_name = "VORNHELP.DAT";

// Gives the next line of the file, or nothing at its end.
using LineSource = std::function<std::optional<std::string>()>;

struct HelpPage {
  std::vector<std::string> lines;  // each at most 67 characters
  bool more = false;               // another page follows after a key
};

// Reads the lines of one page. `carried` is a line read for the page before
// that did not fit there; it opens this page.
class HelpReader {
 public:
  explicit HelpReader(LineSource source) : source_(std::move(source)) {}
  HelpPage next_page();

 private:
  LineSource source_;
  std::optional<std::string> carried_;
};

void on_f8(State& st);

}  // namespace converter
