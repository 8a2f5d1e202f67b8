// The converter's program-wide state: one record, owned by the main flow and
// alive for the whole run, that every pass of the converter reads and
// writes. Later passes add their variables here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/charset.h"
#include "converter/render/glyph_shapes.h"
#include "engine/display/engine.h"
#include "engine/host/bytes.h"
#include "engine/host/host_files.h"
#include "engine/platform/platform.h"
#include "version.h"
#include "view/key_code.h"

namespace converter {

class ArtStream;

// Values of line_end besides an ordinary byte.
inline constexpr int k_line_feed = 10;
inline constexpr int k_end_of_data = 26;
inline constexpr int k_no_line_end = -1;  // right after the file was opened

inline constexpr int k_block_bytes = 128;
inline constexpr int k_screen_row_bytes = 72;  // 576 pixels of one picture row
inline constexpr int k_packed_row_max = 73;    // one literal group of 72

// The main state OPTN: what the main loop does next. The numbers are the
// ones the "LOGIC ERROR, OPTN=" message shows.
enum class Optn { menu = 1, preview = 2, conversion = 3, view = 4 };
constexpr int optn_number(Optn optn) {
  return static_cast<int>(optn);
}
std::string_view to_string(Optn optn);

// The F6 option: normal sizing gives a character 4 x 3 pixels (120 text
// lines a picture), squeezed 3 x 2 pixels (180 lines).
enum class Sizing { normal, squeezed };
std::string_view to_string(Sizing sizing);  // "normal", "squeezed"

// The F5 option; vertical, exact framing is the only one there is.
enum class Framing { vertical };

// The outcome of the F3 or F4 check of a file field: untested before the
// first check and while one runs.
enum class FieldStatus { untested, accepted, rejected };

// What F9 or F10 asked for: both stop what is running at its next check;
// after F10 the main loop also forgets the file names and the F1 pattern.
enum class StopRequest { none, stop, stop_and_forget };

// Where the carriage returns and tabs of a 128-byte block are: bit i of a
// mask (word i / 64) stands for byte i.
struct BlockBits {
  std::array<uint64_t, 2> cr{};
  std::array<uint64_t, 2> tab{};
};

// Full blocks the reader takes from the stream at once, at most.
inline constexpr std::size_t k_run_blocks = 256;

// The printer-art reader, reset each time the file is opened.
struct ReaderState {
  std::unique_ptr<ArtStream> stream;  // the open file; null when closed
  uint32_t blocks_total = 0;          // 128-byte blocks of the text, rounded up
  uint32_t blocks_read = 0;
  int last_block_length = 0;  // bytes of the final block
  // The current block: in the stream's buffer, or in block_spare when it
  // was not there in one piece.
  uint8_t* block_text = nullptr;
  std::array<uint8_t, k_block_bytes> block_spare{};
  int block_end = 0;  // usable bytes in block_text
  int read_pos = 0;   // index (from 0) of the next unread byte of block_text
  BlockBits bits;     // of the usable bytes of block_text
  // Full blocks that follow block_text in memory, taken from the stream
  // together with it and already prepared, and their masks from
  // run_bits[run_next] on.
  int blocks_ahead = 0;
  std::vector<BlockBits> run_bits;
  std::size_t run_next = 0;
  // False when the segment read last holds no tab; true when it may.
  bool segment_has_tab = true;
  uint64_t high_bytes = 0;  // bytes of 128 or more in the blocks taken, usable or not
  bool failed = false;      // a read of the file failed; the data was taken as ended
  // Bytes 141 and 138 count as a carriage return and a line feed; not in a
  // file read in a charset, where they are parts of characters.
  bool high_bit_line_ends = true;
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
  Optn OPTN = Optn::menu;
  StopRequest stop_request = StopRequest::none;
  Sizing sizing = Sizing::normal;
  int contrast = 1;  // 0 to 4
  // How the bytes of the printer-art file are read: as 7-bit characters
  // (the default), or decoded and drawn through line_columns.
  Charset charset = Charset::bytes;

  // The printer-art file to read and the picture file to write, as opened.
  std::string input_path;
  std::string output_path;
  // When set, the passes read these bytes as the printer-art file instead of
  // opening input_path through DOS (batch conversion of host files);
  // input_path then only names the file in the picture header.
  std::optional<host::Bytes> input_bytes;
  // When set, and input_bytes are not, the passes read this host file
  // (batch conversion), each from its start.
  std::shared_ptr<const host::FileReader> input_file;

  // Driver and renderer.
  std::string line_text;  // the current segment, tabs expanded
  // The current segment decoded, a shape a column, when a charset is read;
  // line_text then keeps the segment's bytes.
  std::vector<render::ColumnShape> line_columns;
  int line_length = 0;
  int line_end = k_no_line_end;  // 10, 26, another byte, or k_no_line_end
  int picture_lines = 0;
  int picture_columns = 0;
  uint64_t picture_high_bytes = 0;  // bytes of 128 or more in the file, from the measuring pass
  int lines_done = 0;
  bool new_line_pending = false;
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

  bool squeezed() const { return sizing == Sizing::squeezed; }
  // F9 or F10, or the end of the program requested: every pass and wait
  // stops as it does at F9.
  bool stop_requested() const { return stop_request != StopRequest::none || platform.ending(); }

  // ---- The interactive converter: menu, file fields, options, help, view ----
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
