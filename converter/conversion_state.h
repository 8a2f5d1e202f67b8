// The state of one conversion: what the printer-art reader, the renderer
// and the picture writer read and write. A batch worker has one of these
// and nothing of the interactive converter's state (converter/state.h),
// which extends it with the menu, the fields and the keys.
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
  // Bytes of 128 or more in the blocks taken, usable or not, when bytes are
  // read (in a charset nothing is folded, and they are not counted).
  uint64_t high_bytes = 0;
  // When set (the measuring pass in a charset), the characters drawn as "?"
  // are counted into unknown_chars: those of each segment as its width is
  // taken, of text dropped with a line feed, and of the final block's bytes
  // after its end-of-file mark; all other bytes are ASCII, which has shapes.
  bool count_unknown = false;
  uint64_t unknown_chars = 0;
  bool failed = false;  // a read of the file failed; the data was taken as ended
  // Bytes 141 and 138 count as a carriage return and a line feed; not in a
  // file read in a charset, where they are parts of characters.
  bool high_bit_line_ends = true;
};

struct ConversionState {
  explicit ConversionState(platform::Platform& pf);
  ~ConversionState();
  ConversionState(const ConversionState&) = delete;
  ConversionState& operator=(const ConversionState&) = delete;

  platform::Platform& platform;

  // The picture being assembled (64 KB, allocated with the state and never
  // moved).
  engine::Buffer file_buffer;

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
  // The current segment decoded, a shape a column, as far as a line of the
  // screen shows it, when a charset is read; line_text then keeps the
  // segment's bytes.
  std::vector<render::ColumnShape> line_columns;
  int line_length = 0;
  int line_end = k_no_line_end;  // 10, 26, another byte, or k_no_line_end
  int picture_lines = 0;
  int picture_columns = 0;
  uint64_t picture_high_bytes = 0;  // bytes of 128 or more in the file, from the measuring pass
  // Characters of the file drawn as "?" when a charset is read, from the
  // measuring pass.
  uint64_t picture_unknown_chars = 0;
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
};

}  // namespace converter
