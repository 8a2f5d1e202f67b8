// Test rig for the display engine: the two buffers and video memory, with
// helpers to load a picture file, send keys and look at the results; and
// builders of picture files.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/display/engine.h"
#include "engine/display/layout.h"
#include "engine/display/view_state.h"
#include "engine/platform/video.h"
#include "engine/util/pc_keys.h"

namespace engine::test {

using Bytes = std::vector<uint8_t>;

inline constexpr int k_rows = layout::k_portrait_rows;
inline constexpr int k_row_bytes = layout::k_portrait_row_bytes;

// Extended keys by scan code.
namespace scan = platform::scan;

class EngineRig {
 public:
  EngineRig();

  // Reads file into the file buffer as the viewer's loader does (at most
  // 65,536 bytes, 65,534 counted) and sends a load request.
  void load(const Bytes& file, uint8_t request = layout::k_request_first_load);
  // Sends one key command and returns the status.
  uint8_t key(uint8_t value);           // an ordinary character key
  uint8_t extended(uint8_t scan_code);  // an extended key
  uint8_t command(uint8_t kind, uint8_t value);
  // Sends the keys of a string, each as a character key.
  void keys(const char* text);

  ViewState view() const { return read_view(*bitmap, layout::k_view); }
  void set_view(const ViewState& v) { write_view(*bitmap, layout::k_view, v); }
  uint8_t flag(std::size_t offset) const { return (*bitmap)[offset]; }

  // Screen line y (0 to 199), 80 bytes.
  Bytes line(int y) const;
  // Row k (from 1) of the portrait or landscape bitmap.
  std::span<uint8_t> portrait_row(int k);
  std::span<uint8_t> landscape_row(int k);
  bool portrait_pixel(int row, int column) const;   // both from 0
  bool landscape_pixel(int row, int column) const;  // both from 0

  std::unique_ptr<Buffer> file = std::make_unique<Buffer>();
  std::unique_ptr<Buffer> bitmap = std::make_unique<Buffer>();
  std::unique_ptr<std::array<uint8_t, platform::k_video_bytes>> video =
      std::make_unique<std::array<uint8_t, platform::k_video_bytes>>();
};

// An ink picture (1 = black, file convention) of 720 rows of 72 bytes.
Bytes blank_ink();
// Rows of lit bytes (screen convention) turned into ink.
Bytes ink_from_lit(std::span<const uint8_t> lit);

// PackBits data of a picture, each row packed by itself with literal runs
// and runs of repeats of 3 or more, as the converter writes them.
Bytes pack_rows(std::span<const uint8_t> ink);

// A file without header: 512 header bytes (version 0) and the data.
Bytes plain_file(const Bytes& data, uint8_t version = 0);
// A file with a MacBinary header whose data fork (MacPaint header and data)
// length is fork_length, or the true length when fork_length is negative;
// extra bytes follow the data fork.
Bytes macbinary_file(const Bytes& data, long fork_length = -1, const Bytes& extra = {});

// A pseudo-random ink picture with long runs and noise, the same each time.
Bytes sample_ink(uint32_t seed = 1);

}  // namespace engine::test
