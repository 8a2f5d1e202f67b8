// The converter's program-wide state: one record, owned by the main flow and
// alive for the whole run, that every pass of the converter reads and
// writes. Later passes add their variables here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/engine.h"
#include "engine/platform/platform.h"
#include "viewer/key_code.h"

namespace converter {

class ArtStream;

// Values of line_end besides an ordinary byte.
inline constexpr int k_line_feed = 10;
inline constexpr int k_end_of_data = 26;
inline constexpr int k_no_line_end = -1;  // right after the file was opened

inline constexpr int k_block_bytes = 128;
inline constexpr int k_screen_row_bytes = 72;  // 576 pixels of one picture row
inline constexpr int k_packed_row_max = 73;    // one literal group of 72

// Values of OPTN.
inline constexpr int k_optn_menu = 1;
inline constexpr int k_optn_preview = 2;
inline constexpr int k_optn_conversion = 3;
inline constexpr int k_optn_view = 4;

// The printer-art reader, reset each time the file is opened.
struct ReaderState {
  std::unique_ptr<ArtStream> stream;  // the open file; null when closed
  uint32_t blocks_total = 0;          // 128-byte blocks of the text, rounded up
  uint32_t blocks_read = 0;
  int last_block_length = 0;  // bytes of the final block
  std::array<uint8_t, k_block_bytes> block_text{};
  int block_end = 0;    // usable bytes in block_text
  int read_pos = 0;     // index (from 0) of the next unread byte of block_text
  bool failed = false;  // a read of the file failed; the data was taken as ended
};

struct State {
  explicit State(platform::Platform& pf);
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  platform::Platform& platform;

  // The two 64 KB buffers, allocated with the state and never moved: the
  // picture being assembled, and the display engine's working area.
  engine::Buffer file_buffer;
  engine::Buffer bitmap_buffer;

  // Main state and options.
  int OPTN = k_optn_menu;    // 1 menu, 2 preview, 3 conversion, 4 view
  int stop_request = 0;      // 1 after F9, 2 after F10
  std::string sizing = "N";  // "N" normal, "S" squeezed
  int contrast = 1;          // 0 to 4

  // The printer-art file to read and the picture file to write, as opened.
  std::string input_path;
  std::string output_path;
  // When set, the passes read these bytes as the printer-art file instead of
  // opening input_path through DOS (batch conversion of host files);
  // input_path then only names the file in the picture header.
  std::shared_ptr<const std::vector<uint8_t>> input_bytes;

  // Driver and renderer.
  std::string line_text;  // the current segment, tabs expanded
  int line_length = 0;
  int line_end = k_no_line_end;  // 10, 26, another byte, or k_no_line_end
  int picture_lines = 0;
  int picture_columns = 0;
  int lines_done = 0;
  int new_line_pending = 0;
  int line_limit = 0;
  int pen_y = 0;
  int top_normal = 0;
  int top_squeezed = 0;
  int left_margin_normal = 0;
  int left_margin_squeezed = 0;

  ReaderState reader;

  // Picture writer.
  int32_t write_pos = 0;  // offset of the next byte in file_buffer
  int rows_written = 0;
  std::array<uint8_t, k_screen_row_bytes> screen_row{};  // a set bit is white
  std::array<uint8_t, k_packed_row_max> packed_row{};
  int packed_length = 0;
  std::string name_prefix;  // byte 0, byte n, the n characters of the name

  bool squeezed() const { return sizing == "S"; }

  // ---- The interactive converter: menu, file fields, options, help, view ----
  std::string version = "1.00";
  int options_only = 0;      // 1 while the key loop serves the information screen
  int action_requested = 0;  // set by F2, F3, F4; cleared when their check fails
  int refresh_needed = 0;    // a message was acknowledged: draw the menu again
  int screen_intact = 1;     // 0 once a message or help used the message area
  int bw_monitor = 0;        // 1 with /BWMON: no colour changes at all
  std::string framing = "V";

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
  int output_status = 0;         // 3 accepted, 100 rejected
  int retrieve_status = 0;       // 3 accepted, 100 rejected, 0 while tested
  uint32_t retrieve_length = 0;  // length of the F4 file when it was tested

  // The F1 field and the working directory; drives are letter codes.
  std::string dir_spec;
  std::string dir_entered;
  std::string dir_part;
  std::string file_pattern;
  int current_drive = 'C';  // 100 after a drive that does not exist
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
  std::string edit_buffer;
  std::string message;
  std::string help_path;
  // A failure found while the menu was not on screen (a picture that could
  // not be read or saved), shown once the menu has been drawn again.
  std::string pending_message;

  int view_count = 0;  // views since start-up; the first one builds the engine's tables
};

}  // namespace converter
