#include "converter/main_flow.h"

#include "converter/command_line.h"
#include "converter/file_fields.h"
#include "converter/info_screen.h"
#include "converter/key_loop.h"
#include "converter/menu_screen.h"
#include "converter/picture_writer.h"
#include "converter/render/embedded_view.h"
#include "converter/render/shape_table.h"
#include "converter/shell_keys.h"
#include "version.h"

namespace converter {

namespace {

void print_line(platform::Video& video, const std::string& text) {
  video.print(text);
  video.new_line();
}

// False when the program ends at once (the adapter test).
bool start_up(State& st) {
  platform::Video& video = st.platform.video();
  st.version = build::k_vorn_version;
  const std::optional<std::string> opened = enter_opened_place(st);
  read_command_line(st);
  set_up_keys(st);
  video.clear_screen();
  video.show_cursor(false);
  for (const std::string& line : banner_lines(st)) print_line(video, line);
  if (platform::started_monochrome(st.platform.equipment_byte())) {
    // Still the 80-column text screen the program found: setting a mode
    // would only clear the message.
    print_line(video, "V O R N  requires a Color Graphics Adaptor.  Sorry.");
    st.platform.request_end(k_error_status);
    return false;
  }
  video.print("Setting Up ... please wait ...");
  render::build_shape_table();
  print_line(video, " Ready ...");
  video.new_line();
  flush_keys(st);
  st.contrast = 1;
  st.framing = Framing::vertical;
  st.sizing = Sizing::normal;
  st.view_count = 0;
  reset_names(st);
  if (opened) choose_picture_file(st, *opened);
  return true;
}

// Waits for any key; F9 or F10 meanwhile ends the program.
void wait_any_key_or_exit(State& st) {
  flush_keys(st);
  // F9 and F10 are trapped and do not arrive as keys, so the loop has to test the stop request as
  // well as the key.
  while (poll_key(st).empty() && !st.stop_requested()) {
  }
  if (st.stop_requested()) exit_program(st);
}

void preview(State& st) {
  // A failed picture has left its text in pending_message and a stopped one its stop_request;
  // wait_for_request deals with both on the next pass.
  if (process_picture(st) != PictureEnd::complete) return;
  platform::Video& video = st.platform.video();
  video.locate(platform::k_text_rows, 1);
  video.print(" [ Preview Complete! ] ");
  wait_any_key_or_exit(st);
}

void conversion(State& st) {
  if (process_picture(st) != PictureEnd::complete) return;  // a stopped one is not saved
  if (!save_picture(st)) st.pending_message = "Output File not written: " + st.output_path;
}

void view(State& st) {
  platform::Video& video = st.platform.video();
  // The file is tested only for the request in OPTN, so OPTN must still be view at this point.
  draw_menu_areas(st);  // checks the F4 file once more
  if (st.retrieve_status != FieldStatus::accepted) return;
  clear_message_area(st);
  info_colour(st);
  video.new_line();
  for (const char* line : {" The image file is a Paintex file.  It will be loaded by the",
                           // The notice names the package the viewer came from.
                           " LUXO Paintex viewer incorporated into SOLV.  Once in the",
                           " viewer, the F1 key brings up a Help Screen.  After leaving",
                           " the viewer, the last display will be saved in the area"}) {
    print_line(video, line);
  }
  video.print(" noted 'In Save Area'.  ");
  video.print("Press any key to continue.");
  normal_colour(st);
  flush_keys(st);
  while (poll_key(st).empty() && !st.stop_requested()) {
  }
  // F9 or F10 during the notice goes back to the menu: the request stays set, and wait_for_request
  // settles it.
  if (st.stop_requested()) return;
  render::view_picture(st, st.file_buffer, st.bitmap_buffer);
  reset_options(st);
  // A stop request still set after the viewer ends the program, unlike one made during the notice
  // above.
  if (st.stop_requested()) exit_program(st);
}

// Steps 1 to 4 of a pass of the main loop: the stop requests, the menu and
// the key loop, which returns with a request in OPTN.
void wait_for_request(State& st) {
  // F10 puts the names back to "NONE" and OPTN back to menu, so the redraw below has no requested
  // file to check. F9 keeps the names and the request.
  if (st.stop_request == StopRequest::stop_and_forget) {
    st.stop_request = StopRequest::none;
    st.dir_spec = st.dir_part;  // F10 also forgets the file pattern
    reset_names(st);
  } else if (st.stop_request == StopRequest::stop) {
    st.stop_request = StopRequest::none;
  }
  // After a conversion the F2 file is checked again, not the F3 file, which
  // now exists.
  if (st.OPTN == Optn::conversion) st.OPTN = Optn::preview;
  // The menu has to be drawn before the pending message is reported, because the redraw clears the
  // screen and would wipe the message.
  redraw_menu(st);
  if (!st.pending_message.empty()) {
    report(st, st.pending_message);
    st.pending_message.clear();
  }
  // show_message sets this flag after using the top rows of the message area, so the menu is drawn
  // once more. Clearing it after the redraw keeps a message shown by that redraw from carrying the
  // flag into the key loop.
  if (st.refresh_needed) {
    redraw_menu(st);
    st.refresh_needed = false;
  }
  // Reset only after the redraws, which need the old request to know which file to check. From
  // here on a key handler names the new one.
  st.OPTN = Optn::menu;
  st.options_only = false;
  key_loop(st);
  // Dropped so that a stop request left over from the menu cannot cut short the request about to
  // run.
  st.stop_request = StopRequest::none;
}

}  // namespace

// Nineteen lines, which leave the cursor on row 20 of a cleared screen, so the set-up lines that
// start_up adds still fit below them.
std::vector<std::string> banner_lines(const State& st) {
  return {
      "    V O R N  --  Convert TXT Files to Paintex Format  -- v. " + st.version,
      "    Copyright (C) Hollow Oak Software Works.  All rights reserved.",
      "    Draws with the LUXO display engine, shared with the LUXO viewer,",
      "    on its PC layer for the screen, keyboard, speaker and disks.",
      "",
      "    You may copy this program and give it to others, as long as no",
      "    fee is charged and these notices stay with it.  It is provided",
      "    as it is, without any warranty of any kind, expressed or implied,",
      "    as to its quality, performance or fitness for a purpose.  The",
      "    whole risk of using it is yours; the maker is not liable for any",
      "    damage or loss of data that may come from its use or misuse.",
      "",
      "    VORN is shipped together with the LUXO viewer; please pass the",
      "    two on as one package, with their help file VORNHELP.DAT.",
      "    Comments, bug reports and printer art that converts badly are",
      "    welcome by letter at the address below.",
      "",
      "    Hollow Oak Software, 12 Mill Lane, Fernbrook, ZZ 00000",
      "",
  };
}

void set_up_keys(State& st) {
  // The 67 blanks wipe one row of the message area, so this has to run before anything is drawn or
  // cleared there.
  st.blank67.assign(k_message_width, ' ');
  platform::Keyboard& keyboard = st.platform.keyboard();
  keyboard.clear_function_key_strings();
  st.stop_request = StopRequest::none;
  // The handlers hold st by reference, so it must live as long as the traps are armed.
  // stop_request is cleared before arming, so a press from here on is not lost.
  keyboard.arm_trap(platform::scan::f9, [&st] { on_f9(st); });
  keyboard.arm_trap(platform::scan::f10, [&st] { on_f10(st); });
}

// The handler only clears the screen and leaves a request; the interrupted code goes on until it
// tests stop_requested.
void on_f9(State& st) {
  st.platform.video().clear_screen();
  st.stop_request = StopRequest::stop;
}

void on_f10(State& st) {
  st.platform.video().clear_screen();
  st.stop_request = StopRequest::stop_and_forget;
}

// Sets the menu colours too, so it must run before the first redraw_menu. The paths behind the
// names, input_path and output_path, are not touched.
void reset_names(State& st) {
  st.menu_foreground = 0;
  st.menu_background = 3;
  st.field_colour_value = 9;
  st.screen_intact = true;
  st.picture_name = "NONE";
  st.output_name = "NONE";
  st.retrieve_name = "NONE";
  st.retrieve_length = 0;
  st.refresh_needed = false;
  st.OPTN = Optn::menu;
  st.platform.video().clear_screen();
}

// input_path is kept: a conversion asked for next still reads the picture
// accepted in F2 before the view, although the field shows "NONE.PIC".
void reset_options(State& st) {
  st.framing = Framing::vertical;
  st.sizing = Sizing::normal;
  st.contrast = 1;
  st.picture_name = "NONE.PIC";
}

void exit_program(State& st) {
  platform::Video& video = st.platform.video();
  video.set_text_mode();
  video.set_colours(k_light_grey, k_black);
  video.set_border(k_black);
  video.clear_screen();
  st.platform.request_end(0);
}

void run_converter(State& st) {
  if (!start_up(st)) return;
  // Every wait and pass stops when the end is requested, and the loop ends.
  while (!st.platform.ending()) {
    wait_for_request(st);
    if (st.platform.ending()) return;
    switch (st.OPTN) {
      case Optn::preview:
        preview(st);
        break;
      case Optn::conversion:
        conversion(st);
        break;
      case Optn::view:
        view(st);
        break;
      default: {
        platform::Video& video = st.platform.video();
        video.print("LOGIC ERROR, OPTN= " + std::to_string(optn_number(st.OPTN)));
        st.platform.request_end(k_error_status);
        return;
      }
    }
  }
}

}  // namespace converter
