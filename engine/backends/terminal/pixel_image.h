// The graphics screens as real pixels for terminals that show images: the
// screen scaled to the size it takes in the terminal, then encoded for
// the Sixel or the kitty graphics protocol. A two-colour screen is a
// two-colour image, a four-colour screen a four-colour one. Pure: the
// terminal is driven elsewhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/cga_palette.h"
#include "engine/platform/video.h"

namespace platform::terminal {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> palette;
  std::vector<uint8_t> pixels;  // palette indexes, rows top first
  bool operator==(const IndexedImage&) const = default;
};

// A graphics screen scaled to width x height pixels, each output pixel the
// screen pixel under its centre.
IndexedImage scale_screen(const Video& video, int width, int height);

// Where an image goes in the terminal, in cells from 0, and its size in
// pixels: the 4:3 shape of a monitor, as large as the terminal allows,
// centred and starting at a cell boundary.
struct PixelPlacement {
  int top = 0;
  int left = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelPlacement&) const = default;
};
// The image is never larger than this, whatever the terminal's size: four
// times 640 x 480 either way is more than a 640 x 200 screen needs.
inline constexpr int k_max_image_width = 2560;
inline constexpr int k_max_image_height = 1920;
PixelPlacement pixel_placement(int columns, int rows, int cell_width, int cell_height);

// The cell size in pixels of a terminal whose text area is width x height
// pixels for columns x rows cells, or none when that cannot be true (a
// cell narrower than 4 or wider than 128 pixels, lower than 6 or taller
// than 256): a terminal or pseudo-terminal that tells such a size is not
// believed, and the graphics screens are drawn in cells.
struct CellPixels {
  int width = 0;
  int height = 0;
  bool operator==(const CellPixels&) const = default;
};
std::optional<CellPixels> plausible_cell(int width, int height, int columns, int rows);

enum class PixelProtocol { none, sixel, kitty };

// The query that asks a terminal which image protocol it speaks: the kitty
// graphics query, then Primary Device Attributes, which every terminal
// answers (so the answer to the first, if any, comes before it).
inline constexpr char k_pixel_query[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

// Primary Device Attributes alone, which every terminal answers: sent
// after a question a terminal may ignore, its answer marks the end of the
// answers.
inline constexpr char k_attributes_query[] = "\x1b[c";

// True once `answers` hold the whole reply to the query (the device
// attributes).
bool pixel_query_answered(std::string_view answers);

// Gathers a terminal's answers as they are read, in whatever pieces, up to
// the end of the device attributes' reply, which comes last: bytes after
// it (keys typed meanwhile) are not answers. Pieces give what the same
// bytes at once give.
class AnswerReader {
 public:
  // Takes bytes as read; true once the answers are whole.
  bool feed(std::string_view bytes);
  bool whole() const { return whole_; }
  const std::string& answers() const { return answers_; }

  // More than a terminal answers: what comes beyond is not kept.
  static constexpr std::size_t k_most_kept = 4096;

 private:
  std::string answers_;
  bool whole_ = false;
};

// The question for the size of the terminal's text area in pixels, for
// terminals whose window size (TIOCGWINSZ) has none. The answer is
// ESC [ 4 ; height ; width t.
inline constexpr char k_text_area_query[] = "\x1b[14t";

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The text area's size the answers tell of, if whole and not empty.
std::optional<PixelSize> text_area_from_answers(std::string_view answers);

// The protocol the answers tell of: kitty if it said OK, Sixel if the
// device attributes hold 4, else none.
PixelProtocol protocol_from_answers(std::string_view answers);

// The image as one Sixel sequence (DCS q ... ST), colours as registers 0
// to n - 1, runs of one sixel repeated with !.
std::string encode_sixel(const IndexedImage& image);

// The first pixel row where `image` differs from `before`: 0 when they
// differ in size or palette, the height when they are the same.
int first_changed_row(const IndexedImage& image, const IndexedImage& before);

// What changed from `before` to `image` as one Sixel sequence to be placed
// at pixel row `top` of the image (which holds no change above it), in
// bands of six rows from there: a band that changed is drawn whole or only
// where it changed (the rest as blank sixels, which leave what is under
// them), whichever is shorter; a band without change is a bare graphics
// new line; nothing comes after the last band that differs. The whole
// image when the two differ in size or palette; empty when nothing
// differs.
std::string encode_sixel_changes(const IndexedImage& image, const IndexedImage& before, int top);

// The image as kitty graphics commands that put it at the cursor as image
// `id`, replacing the one shown before: a PNG (one bit a pixel for the
// two-colour screen) sent in chunks.
std::string encode_kitty(const IndexedImage& image, int id);

}  // namespace platform::terminal
