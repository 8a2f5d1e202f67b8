// The interactive converter's program-wide state: the conversion's state
// (converter/conversion_state.h) and the shell's (menu, file fields, keys,
// help, view), one record owned by the main flow and alive for the whole
// run.
#pragma once

#include <cstdint>
#include <string>

#include "converter/conversion_state.h"
#include "engine/display/engine.h"
#include "engine/platform/platform.h"
#include "version.h"
#include "view/key_code.h"

namespace converter {

// The F5 option; vertical, exact framing is the only one there is.
enum class Framing { vertical };

// The outcome of the F3 or F4 check of a file field: untested before the
// first check and while one runs.
enum class FieldStatus { untested, accepted, rejected };

struct State : ConversionState {
  explicit State(platform::Platform& pf) : ConversionState(pf) {}

  // The display engine's working area for the view (64 KB, allocated with
  // the state and never moved).
  engine::Buffer bitmap_buffer;

  std::string version = build::k_vorn_version;
  bool options_only = false;      // the key loop serves the information screen
  bool action_requested = false;  // set by F2, F3, F4; cleared when their check fails
  bool refresh_needed = false;    // a message was acknowledged: draw the menu again
  bool screen_intact = true;      // false once a message or help used the message area
  bool bw_monitor = false;        // /BWMON: no colour changes at all
  Framing framing = Framing::vertical;

  // Colours of the menu screen, set by reset_names.
  int menu_top = 1;
  int menu_foreground = 0;
  int menu_background = 3;
  int field_colour_value = 9;
  std::string blank67;

  // The file fields and the names they were tested under.
  std::string picture_name = "NONE";
  std::string output_name = "NONE";
  std::string retrieve_name = "NONE";
  std::string view_path;
  FieldStatus output_status = FieldStatus::untested;
  FieldStatus retrieve_status = FieldStatus::untested;
  uint32_t retrieve_length = 0;  // length of the F4 file when it was tested

  // The F1 field and the working directory; drives are letter codes.
  std::string dir_spec;
  std::string dir_entered;
  std::string dir_part;
  std::string file_pattern;
  int current_drive = 'C';
  std::string start_dir;
  std::string help_dir;
  std::string data_dir;
  int help_drive = 'C';
  bool help_dir_given = false;  // /DDIR= named the help directory
  int data_drive = 'C';
  std::string previous_spec;
  std::string previous_dir;
  int previous_drive = 'C';

  // Keys, the field editor and the message box.
  viewer::KeyCode key_code;
  viewer::KeyCode saved_key;
  int function_number = 0;
  int edit_row = 1;
  int edit_col = 1;
  int edit_max = 0;
  bool edit_takes_drops = false;  // a file dropped on the window has its name typed (F2)
  std::string edit_buffer;
  std::string message;
  std::string help_path;
  // A failure found while the menu was not on screen (a picture that could
  // not be read or saved), shown once the menu has been drawn again.
  std::string pending_message;

  int view_count = 0;  // views since start-up; the first one builds the engine's tables
};

}  // namespace converter
