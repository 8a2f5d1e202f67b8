/*
 * Takes one picture through two passes with a pause between them. The picture is measured, the
 * information text is built from the sizes held in State, the key loop waits in its options-only
 * mode, and the drawing pass then runs with the options as they stand after the wait. A stop or a
 * failure at a step ends the run there, so the caller sees complete only after a finished drawing.
 * Failure texts are left in pending_message for the main loop to show with the next menu.
 */
#include "converter/info_screen.h"

#include "converter/conversion.h"
#include "converter/key_loop.h"
#include "converter/menu_screen.h"

namespace converter {

namespace {

// A number in a message, between blanks.
std::string number(int n) {
  // The surrounding texts bring a blank of their own, so 60 stands in the message with two blanks
  // on either side.
  return " " + std::to_string(n) + " ";
}

// Every error other than cannot_open gets the "Cannot read" text.
std::string input_failure(const State& st, InputError error) {
  if (error == InputError::cannot_open) return "No such file: " + st.input_path;
  return "Cannot read: " + st.input_path;
}

}  // namespace

std::vector<std::string> info_lines(const State& st) {
  std::vector<std::string> lines = {
      "",
      " Picture has " + number(st.picture_lines) + " lines and " + number(st.picture_columns) +
          " columns.",
      "",
      " Screen capacity is about " + number(k_screen_lines_normal) + " lines vertically.",
      " Squeezed capacity, about " + number(k_screen_lines_squeezed) + " lines vertically.",
      "",
      " However, when converting to a Paintex, 120 lines can",
      " be processed in normal mode and 180 in squeezed mode.",
      "",
  };
  // Any request other than a conversion gets the preview wording.
  if (st.OPTN == Optn::conversion) {
    lines.push_back(" At this time, you are requesting the conversion of the");
    lines.push_back(" file named in the F2 area to a Paintex named in the F3 area.");
  } else {
    lines.push_back(" At this time, you will just be previewing the Picture");
    lines.push_back(" to note the effect of the current contrast setting.");
  }
  for (const char* line : {"", " F6 & F7 are still active for changing options.", "",
                           " Press RETURN when ready to go on."}) {
    lines.emplace_back(line);
  }
  return lines;
}

void show_info_screen(State& st) {
  platform::Video& video = st.platform.video();
  clear_message_area(st);
  info_colour(st);
  // There are 15 lines for the area's 17 rows: they take rows 8 to 22, and the last new_line
  // leaves the cursor on row 23.
  for (const std::string& line : info_lines(st)) {
    video.print(line);
    video.new_line();
  }
  normal_colour(st);
}

PictureEnd process_picture(State& st) {
  // F3 can be accepted before any picture was accepted in F2.
  if (st.input_path.empty()) {
    st.pending_message = "No picture to convert: choose one with F2 first";
    return PictureEnd::failed;
  }
  auto measured = measure_picture(st);
  if (!measured) {
    st.pending_message = input_failure(st, measured.error());
    return PictureEnd::failed;
  }
  // A stop sets no pending_message, so the menu comes back without one.
  if (*measured == PassEnd::stopped) return PictureEnd::stopped;

  show_info_screen(st);
  // With options_only set, key_loop returns on RETURN or on a stop request, where the menu's loop
  // would end the program on a stop. It is cleared before the stop test, so both ways on leave it
  // off.
  st.options_only = true;
  key_loop(st);
  st.options_only = false;
  if (st.stop_requested()) return PictureEnd::stopped;

  auto drawn = draw_picture(st);
  if (!drawn) {
    st.pending_message = input_failure(st, drawn.error());
    return PictureEnd::failed;
  }
  return *drawn == PassEnd::stopped ? PictureEnd::stopped : PictureEnd::complete;
}

}  // namespace converter
