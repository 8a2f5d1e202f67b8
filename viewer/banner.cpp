/*
 * Builds the start-up text as lines of one width, apart from the closing key prompt. make_banner
 * puts them together through padded and centred, and banner_lines keeps the finished list.
 */
#include "viewer/banner.h"

#include <string_view>

#include "version.h"

namespace viewer {
namespace {

std::string padded(std::string_view text) {
  std::string line(text);
  // resize also cuts: a text longer than k_banner_width loses its end, so new lines must stay
  // within 49 characters.
  line.resize(k_banner_width, ' ');
  return line;
}

// The text must not be longer than k_banner_width, as the unsigned subtraction would wrap. A text
// of 19 characters gets (49 - 19) / 2 = 15 spaces in front, and padded adds the 15 behind.
std::string centred(std::string_view text) {
  return padded(std::string((k_banner_width - text.size()) / 2, ' ') + std::string(text));
}

std::vector<std::string> make_banner() {
  std::vector<std::string> lines;
  lines.push_back(
      padded(std::string("L.U.X.O -- Paintex Image Viewer -- Version ") + build::k_luxo_version));
  lines.push_back(centred("Copyright (C) Hollow Oak Software Works"));
  lines.push_back(centred("All Rights Reserved"));
  for (std::string_view text : {
           "",
           "You may copy this program and give it away, as",
           "long as no fee is charged and these notices are",
           "kept with it.  Letters are welcome at: Hollow",
           "Oak Software, 12 Mill Lane, Fernbrook, ZZ 00000",
           "",
           "This program is provided as it is, without any",
           "warranty of any kind, expressed or implied, as",
           "to its quality, its performance or its fitness",
           "for a particular purpose.  The whole risk of",
           "using it is with the user.  In no event will",
           "the maker be liable for any damage or loss of",
           "data that may come from its use or misuse.",
           "",
       }) {
    lines.push_back(padded(text));
  }
  lines.push_back(padded("====>  During Image Display, F1 key = Help  <===="));
  lines.push_back(padded(""));
  lines.push_back("Press any key to begin ...");
  return lines;
}

}  // namespace

const std::vector<std::string>& banner_lines() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<std::string> lines = make_banner();
  return lines;
}

}  // namespace viewer
