#include "engine/display/smart.h"

#include <array>
#include <cassert>
#include <cstring>

namespace engine {

namespace {

using namespace layout;

constexpr int k_max_window = platform::k_line_bytes;

// The window bytes of the rows above (a), at (b) and below (c) a line.
struct ThreeRows {
  alignas(8) std::array<uint8_t, k_max_window> a;
  alignas(8) std::array<uint8_t, k_max_window> b;
  alignas(8) std::array<uint8_t, k_max_window> c;
};

void gather_rows(const Frame& frame, int k, ThreeRows& rows) {
  const ViewState& v = frame.view;
  const int above = k > 1 ? k - 1 : 1;  // row 1 stands in for the row above it
  const int below = k < v.rows ? k + 1 : k;
  copy_wrapped(frame.row(above), v.row_bytes, v.left_offset, v.window_bytes, rows.a.data());
  copy_wrapped(frame.row(k), v.row_bytes, v.left_offset, v.window_bytes, rows.b.data());
  copy_wrapped(frame.row(below), v.row_bytes, v.left_offset, v.window_bytes, rows.c.data());
}

// mask_pair := mask_table[level]; returns the even-line and odd-line masks,
// each repeated over 8 bytes so that whole words can be masked at once
// (the first mask byte always meets an even-numbered row byte, because
// left_offset and row_bytes are even).
std::array<uint64_t, 2> load_masks(const ViewState& view, Buffer& bb) {
  assert(view.level < k_levels);
  for (std::size_t i = 0; i < k_mask_bytes; ++i)
    bb[k_mask_pair + i] = bb[k_mask_table + k_mask_bytes * view.level + i];
  std::array<uint64_t, 2> masks;
  for (int parity = 0; parity < 2; ++parity) {
    std::array<uint8_t, 8> bytes;
    for (int i = 0; i < 8; ++i) bytes[i] = bb[k_mask_pair + 2 * parity + (i & 1)];
    std::memcpy(&masks[parity], bytes.data(), 8);
  }
  return masks;
}

// The colorization's per-drawing tables: the pair counts as numbers, and
// the colour of the two 2 x 3 blocks whose counts form one byte of a sum.
struct ColourTables {
  std::array<uint16_t, 256> pair_count;
  std::array<uint8_t, 256> high_blocks;  // counts n1, n2 -> bits 7-4
  std::array<uint8_t, 256> low_blocks;   // counts n3, n4 -> bits 3-0
};

void load_colour_tables(const Buffer& bb, ColourTables& t) {
  for (int b = 0; b < 256; ++b) {
    t.pair_count[b] = read_u16(bb, k_pair_count_table + 2 * b);
    const int left = b >> 4;
    const int right = b & 15;
    if (left > 7 || right > 7) {  // a count above 6 cannot occur
      t.high_blocks[b] = t.low_blocks[b] = 0;
      continue;
    }
    t.high_blocks[b] =
        static_cast<uint8_t>(bb[k_colour_high + left] * 16 | bb[k_colour_low + right] * 16);
    t.low_blocks[b] = static_cast<uint8_t>(bb[k_colour_high + left] | bb[k_colour_low + right]);
  }
}

}  // namespace

void draw_smart(const Frame& frame, Buffer& bb) {
  const ViewState& v = frame.view;
  const std::array<uint64_t, 2> masks = load_masks(v, bb);
  const int margin = margin_bytes(v);
  const int words = (v.window_bytes + 7) / 8;
  uint8_t last_line = 0;
  draw_frame(frame, 2, [&](int y, int k, uint8_t* line) {
    last_line = static_cast<uint8_t>(y);
    ThreeRows rows;
    gather_rows(frame, k, rows);
    const uint64_t mask = masks[y & 1];
    alignas(8) std::array<uint8_t, k_max_window> out;
    for (int i = 0; i < words; ++i) {
      uint64_t a, b, c;
      std::memcpy(&a, rows.a.data() + 8 * i, 8);
      std::memcpy(&b, rows.b.data() + 8 * i, 8);
      std::memcpy(&c, rows.c.data() + 8 * i, 8);
      const uint64_t vote = (a & c) | (b & mask & (a | c));
      std::memcpy(out.data() + 8 * i, &vote, 8);
    }
    std::memset(line, 0, margin);
    std::memcpy(line + margin, out.data(), v.window_bytes);
    std::memset(line + margin + v.window_bytes, 0, margin);
  });
  bb[k_view + k_field_line_scratch] = last_line;
}

void draw_colour(const Frame& frame, Buffer& bb) {
  const ViewState& v = frame.view;
  const std::array<uint64_t, 2> masks = load_masks(v, bb);
  ColourTables tables;
  load_colour_tables(bb, tables);
  const int margin = margin_bytes(v);
  uint8_t last_line = 0;
  draw_frame(frame, 2, [&](int y, int k, uint8_t* line) {
    last_line = static_cast<uint8_t>(y);
    ThreeRows rows;
    gather_rows(frame, k, rows);
    std::array<uint8_t, 8> mask;
    std::memcpy(mask.data(), &masks[y & 1], 8);
    uint8_t* out = line + margin;
    for (int i = 0; i < v.window_bytes; ++i) {
      const unsigned sum = tables.pair_count[rows.a[i]] +
                           tables.pair_count[rows.b[i] & mask[i & 1]] +
                           tables.pair_count[rows.c[i]];
      out[i] = tables.high_blocks[sum >> 8] | tables.low_blocks[sum & 0xFF];
    }
    std::memset(line, 0, margin);
    std::memset(line + margin + v.window_bytes, 0, margin);
  });
  bb[k_view + k_field_line_scratch] = last_line;
}

}  // namespace engine
