#include "converter/key_loop.h"

#include "converter/directory.h"
#include "converter/file_fields.h"
#include "converter/help_file.h"
#include "converter/main_flow.h"
#include "converter/options_area.h"
#include "converter/shell_keys.h"

namespace converter {

namespace {

bool option_key(int function_number) {
  return function_number >= 5 && function_number <= 7;
}

// F9 and F10 from the keyboard are trapped and never get here: these codes
// come only from the 128 prefix of poll_key.
void stray_quit_key(State& st, int function_number) {
  platform::Video& video = st.platform.video();
  video.print("ERROR AT F" + std::to_string(function_number));
  st.platform.request_end(k_error_status);
}

}  // namespace

void run_function_key(State& st, int function_number) {
  switch (function_number) {
    case 1:
      on_f1(st);
      break;
    case 2:
      on_f2(st);
      break;
    case 3:
      on_f3(st);
      break;
    case 4:
      on_f4(st);
      break;
    case 5:
      on_f5(st);
      break;
    case 6:
      on_f6(st);
      break;
    case 7:
      on_f7(st);
      break;
    case 8:
      on_f8(st);
      break;
    case 9:
    case 10:
      stray_quit_key(st, function_number);
      break;
    default:
      break;
  }
}

void key_loop(State& st) {
  bool read_next = true;  // false: handle the key that ended the last handler
  while (true) {
    if (read_next) {
      poll_key(st);
      if (st.stop_requested()) {
        if (!st.options_only) exit_program(st);
        return;
      }
    }
    read_next = true;
    if (st.options_only && st.key_code.is(platform::chars::enter)) return;
    if (!st.key_code.is_extended()) continue;
    st.action_requested = false;
    const int scan = st.key_code.value();
    if (scan < k_first_function_scan || scan > k_last_function_scan) continue;
    st.function_number = scan - k_function_base;
    if (st.options_only && !option_key(st.function_number)) continue;
    // A key without a handler is used up here; handing it on again would
    // find the same key for ever.
    if (st.function_number > 10) continue;
    st.saved_key = st.key_code;
    run_function_key(st, st.function_number);
    // An option key's wait ends on F9 and F10 on the information screen;
    // any wait ends once the end of the program is requested.
    if ((st.options_only && st.stop_requested()) || st.platform.ending()) return;
    if (st.refresh_needed) {
      on_f1(st);  // with refresh_needed set this only draws the menu again
      st.refresh_needed = false;
      read_next = false;
      continue;
    }
    if (st.action_requested &&
        (st.key_code == st.saved_key || st.key_code.is(platform::chars::enter))) {
      return;
    }
    read_next = false;
  }
}

}  // namespace converter
