/*
 * Drives the display engine the way its caller does: it fills request cells in the bitmap buffer,
 * calls engine_call() and reads the status and results from the same memory. load() must come
 * before key commands can succeed, since they work on the picture it leaves in the buffers. The
 * builders at the end make the input for load(): sample_ink() gives a picture, pack_rows()
 * compresses it, and plain_file() or macbinary_file() puts headers in front.
 */
#include "tests/display/engine_rig.h"

#include <algorithm>
#include <cstring>

namespace engine::test {

using namespace layout;

EngineRig::EngineRig() = default;

void EngineRig::load(const Bytes& bytes, uint8_t request) {
  // Clearing first keeps a shorter file from being followed by bytes of the last one. It also
  // erases the landscape bitmap, which shares this buffer.
  std::fill(file->bytes.begin(), file->bytes.end(), uint8_t{0});
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), k_buffer_bytes), file->data());
  // The counted length stops at 65,534 though up to 65,536 bytes are copied, and so it fits the
  // 16-bit cell.
  const std::size_t length = std::min<std::size_t>(bytes.size(), 65534);
  (*bitmap)[k_request] = request;
  (*bitmap)[k_status] = 0;
  write_u16(*bitmap, k_file_length, static_cast<uint16_t>(length));
  (*bitmap)[k_screen_kind] = k_screen_two_colour;
  engine_call(*file, *bitmap, *video);
}

uint8_t EngineRig::command(uint8_t kind, uint8_t value) {
  (*bitmap)[k_request] = k_request_command;
  (*bitmap)[k_key_kind] = kind;
  (*bitmap)[k_key_value] = value;
  engine_call(*file, *bitmap, *video);
  return (*bitmap)[k_status];
}

uint8_t EngineRig::key(uint8_t value) {
  return command(1, value);
}
uint8_t EngineRig::extended(uint8_t scan_code) {
  return command(0, scan_code);
}

void EngineRig::keys(const char* text) {
  for (; *text; ++text) key(static_cast<uint8_t>(*text));
}

Bytes EngineRig::line(int y) const {
  const uint8_t* start = video->data() + platform::line_offset(y);
  return Bytes(start, start + platform::k_line_bytes);
}

// Rows count from 1 here, so row 3 starts 144 bytes into the bitmap. The span refers to the live
// buffer, not to a copy.
std::span<uint8_t> EngineRig::portrait_row(int k) {
  return std::span<uint8_t>(bitmap->data() + k_bitmap + (k - 1) * k_row_bytes, k_row_bytes);
}

std::span<uint8_t> EngineRig::landscape_row(int k) {
  return std::span<uint8_t>(file->data() + k_bitmap + (k - 1) * k_landscape_row_bytes,
                            k_landscape_row_bytes);
}

// Rows count from 0 here, so row 0 is portrait_row(1).
bool EngineRig::portrait_pixel(int row, int column) const {
  return ((*bitmap)[k_bitmap + row * k_row_bytes + column / 8] >> (7 - column % 8)) & 1;
}

bool EngineRig::landscape_pixel(int row, int column) const {
  return ((*file)[k_bitmap + row * k_landscape_row_bytes + column / 8] >> (7 - column % 8)) & 1;
}

Bytes blank_ink() {
  return Bytes(k_bitmap_bytes, 0);
}

Bytes ink_from_lit(std::span<const uint8_t> lit) {
  Bytes ink(lit.size());
  // The inversion is done in int, so the cast cuts it back to a byte: 0x80 becomes 0x7F.
  std::transform(lit.begin(), lit.end(), ink.begin(), [](uint8_t b) { return uint8_t(~b); });
  return ink;
}

namespace {

// Writes runs of 3 or more as a header of 257 - length and the byte, and other stretches as a
// header of length - 1 and the bytes. 05 05 07 00 00 00 becomes 02 05 05 07 FE 00. Rows of 72
// bytes keep both lengths under the limit of 128.
void pack_row(std::span<const uint8_t> row, Bytes& out) {
  std::size_t i = 0;
  while (i < row.size()) {
    std::size_t same = 1;
    while (i + same < row.size() && row[i + same] == row[i]) ++same;
    if (same >= 3) {
      out.push_back(static_cast<uint8_t>(257 - same));
      out.push_back(row[i]);
      i += same;
      continue;
    }
    std::size_t end = i;
    while (end < row.size()) {
      std::size_t run = 1;
      while (end + run < row.size() && row[end + run] == row[end]) ++run;
      // A pair stays inside the literal stretch. The first run here is shorter than 3, so end
      // always moves past i and the loop advances.
      if (run >= 3) break;
      end += run;
    }
    out.push_back(static_cast<uint8_t>(end - i - 1));
    out.insert(out.end(), row.begin() + i, row.begin() + end);
    i = end;
  }
}

}  // namespace

Bytes pack_rows(std::span<const uint8_t> ink) {
  Bytes out;
  for (std::size_t r = 0; r + k_row_bytes <= ink.size(); r += k_row_bytes)
    pack_row(ink.subspan(r, k_row_bytes), out);
  return out;
}

Bytes plain_file(const Bytes& data, uint8_t version) {
  Bytes file(512, 0);
  file[3] = version;
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

Bytes macbinary_file(const Bytes& data, long fork_length, const Bytes& extra) {
  Bytes file(128 + 512, 0);
  const char name[] = "ROSE.TXT";
  file[1] = sizeof name - 1;
  std::memcpy(file.data() + 2, name, sizeof name - 1);
  std::memcpy(file.data() + 65, "PNTGPANT", 8);
  file[73] = 1;
  // The fork length counts the 512-byte header but not extra. It is stored high byte first: 100
  // data bytes give 612, written as 02 64.
  const long fork = fork_length < 0 ? static_cast<long>(512 + data.size()) : fork_length;
  file[85] = static_cast<uint8_t>(fork >> 8);
  file[86] = static_cast<uint8_t>(fork);
  file.insert(file.end(), data.begin(), data.end());
  file.insert(file.end(), extra.begin(), extra.end());
  return file;
}

Bytes sample_ink(uint32_t seed) {
  Bytes ink(k_bitmap_bytes);
  uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < ink.size(); ++i) {
    // Unsigned overflow wraps by definition, so a seed gives the same picture on every run.
    state = state * 1664525u + 1013904223u;
    const int row = static_cast<int>(i / k_row_bytes);
    const int column = static_cast<int>(i % k_row_bytes);
    // Blocks of 40 rows by 12 bytes take turns: in row 0, bytes 0 to 11 are paper, 12 to 23 noise
    // and 24 to 35 halftone.
    if ((row / 40 + column / 12) % 3 == 0)
      ink[i] = 0x00;  // paper
    else if ((row / 40 + column / 12) % 3 == 1)
      ink[i] = static_cast<uint8_t>(state >> 24);  // noise
    else
      ink[i] = (row % 2 == 0) ? 0xAA : 0x55;  // halftone
  }
  return ink;
}

}  // namespace engine::test
