/*
 * Draws the key help over the current screen and runs the decoy screens. The help goes up in two
 * passes, a blank frame and then the text inside it; what it covers is not saved, so the picture
 * has to be redrawn afterwards. A decoy takes over the text screen, prints one line and keeps
 * control in a polling loop.
 */
#include "view/help_screens.h"

#include <string>
#include <vector>

#include "engine/dos/drive_services.h"
#include "view/screens.h"

namespace viewer {
namespace {

// The size is fixed by k_help_line_count, so a missing entry would still compile and show as an
// empty last line.
constexpr std::array<std::string_view, k_help_line_count> k_help_lines = {
    "---------------- F1/F8 Help Menu -----------------",
    "Scroll image with Arrow Keys and PgUp and PgDn.   ",
    "Also: Home = top of image  End = bottom of image  ",
    "      Ctrl-Left Arrow  = left edge of image       ",
    "      Ctrl-Right Arrow = right edge of image      ",
    "RETURN or ESC quit to the file display.           ",
    "Ins and Del are the 'BOSS' keys.  They show a nor-",
    "  mal screen on an apparently 'hung' system.  Only",
    "  Ctrl-Home returns from the BOSS screens.        ",
    "V toggles between 1/2-vertical & normal modes     ",
    "H toggles betw. enhanced-dbl-wide & normal modes  ",
    "T toggles betw. original-dbl-wide & normal modes  ",
    "S key starts 1/2-vertical 'Smart' modes.  Keying S",
    "  again & again toggles 5 contrast settings.  Stop",
    "  S mode by pressing H or V or N (normal mode).   ",
    "P toggles betw. 5 colorizations.  Exit with H,V,N.",
    "I inverts top-to-bottom.  M mirrors left-to-right.",
    "L toggles between Landscape and Portrait views.   ",
    "D reDisplays current screen (refreshes).          ",
    "Z smoothes the image.  Actually changes the image ",
    "  in memory.  Press R to reload image if need be. ",
};

// The blank frame: one row and two columns wider than the text on each side.
constexpr int k_frame_first_row = 2;
constexpr int k_frame_last_row = 24;
constexpr int k_frame_column = 15;
// From column 15, 54 cells reach column 68; the 50 characters of text from column 17 end at 66.
constexpr std::size_t k_frame_width = 54;

constexpr std::size_t k_directory_buffer_bytes = 128;

}  // namespace

const std::array<std::string_view, k_help_line_count>& help_lines() {
  return k_help_lines;
}

void show_help(platform::Video& video) {
  const std::string blank(k_frame_width, ' ');
  for (int row = k_frame_first_row; row <= k_frame_last_row; ++row) {
    video.locate(row, k_frame_column);
    video.print(blank);
  }
  for (std::size_t i = 0; i < k_help_lines.size(); ++i) {
    video.locate(k_help_first_row + static_cast<int>(i), k_help_column);
    video.print(k_help_lines[i]);
  }
}

void show_boss_screen(platform::Platform& platform, KeyInput& keys, BossScreen screen) {
  platform::Video& video = platform.video();
  set_text_screen(video);
  video.locate(2, 1);
  video.show_cursor(true);
  if (screen == BossScreen::prompt) {
    // Only the drive letter, ":" and "\" are shown, whatever the current
    // directory is: the prompt of an idle machine at a drive's root.
    std::vector<uint8_t> buffer(k_directory_buffer_bytes, ' ');
    // The buffer starts as spaces, so bytes the call leaves unwritten print as blanks.
    dos::get_current_directory(platform.dos(), buffer);
    video.print(std::string(buffer.begin(), buffer.begin() + 3) + " >");
  } else {
    video.print("Parity Error 2");
  }
  // Drops keys typed earlier, so that an old Ctrl-Home cannot end the screen at once.
  keys.flush_keys();
  // An empty key matches no scan code, so polling goes on; ending() lets a program shutdown leave
  // the loop too.
  while (!keys.ending() && !keys.poll_key().is_scan(platform::scan::ctrl_home)) {
  }
}

}  // namespace viewer
