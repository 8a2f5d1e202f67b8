// Picture files through the display engine: a load, a run of display
// commands (the viewer's keys), perhaps a reload, and an export. The engine
// keeps its view invariants and the exports have their exact sizes.
//
// Input: byte 0 holds flags (bit 0: four-colour screen, bit 1: reload after
// the commands, bit 2: export through picture_export as PBM, bit 3: and as
// PNG), byte 1 the number of commands (up to 64), then two bytes a command
// (kind: even extended, odd character; value), then the picture file.
//
// Right after the load, libluxo's decoder must give the same bitmap.
//
// The buffers and the screen are made once and reused, as the viewer does
// between pictures; only what a load reads is reset.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "engine/display/engine.h"
#include "engine/display/layout.h"
#include "engine/display/view_state.h"
#include "engine/export/picture_export.h"
#include "fuzz_check.h"
#include "luxo.h"

namespace {

using namespace engine::layout;

struct Engine {
  engine::Buffer file;
  engine::Buffer bitmap;
  std::array<uint8_t, platform::k_video_bytes> video{};
};

void check_view(const engine::Buffer& bitmap) {
  const engine::ViewState v = engine::read_view(bitmap, k_view);
  const bool landscape = bitmap[k_landscape_shown] == 1;
  FUZZ_CHECK(v.rows == (landscape ? 576 : 720));
  FUZZ_CHECK(v.top_row % 2 == 1 && v.top_row >= 1 && v.top_row <= v.rows);
  FUZZ_CHECK(v.left_offset % 2 == 0 && v.left_offset >= 0 && v.left_offset < v.row_bytes);
  FUZZ_CHECK(v.level <= 4);
  FUZZ_CHECK(v.flips == 0 || v.flips == 1 || v.flips == 16 || v.flips == 17);
}

void load(Engine& e, std::span<const uint8_t> picture, uint8_t request, uint8_t screen) {
  std::fill(e.file.bytes.begin(), e.file.bytes.end(), uint8_t{0});
  const std::size_t read = std::min(picture.size(), picture_export::k_picture_read_bytes);
  std::copy_n(picture.begin(), read, e.file.data());
  e.bitmap[k_request] = request;
  e.bitmap[k_status] = 0;
  write_u16(e.bitmap, k_file_length,
            static_cast<uint16_t>(std::min(read, picture_export::k_picture_counted_bytes)));
  e.bitmap[k_screen_kind] = screen;
  engine::engine_call(e.file, e.bitmap, e.video);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static auto* e = new Engine;
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const std::size_t commands = std::min<std::size_t>(data[1] % 65, (size - 2) / 2);
  const uint8_t* command = data + 2;
  const std::span<const uint8_t> picture(data + 2 + 2 * commands, size - 2 - 2 * commands);
  const uint8_t screen = (flags & 1) ? k_screen_four_colour : k_screen_two_colour;

  std::fill(e->bitmap.bytes.begin(), e->bitmap.bytes.end(), uint8_t{0});
  load(*e, picture, k_request_first_load, screen);
  check_view(e->bitmap);
  // libluxo's decoder gives the bitmap the engine just loaded, in ink.
  {
    static auto* rows = new std::array<unsigned char, LUXO_PICTURE_BYTES>;
    const int result = luxo_decode(picture.data(), picture.size(), rows->data());
    FUZZ_CHECK(result == LUXO_OK || result == LUXO_INCOMPLETE);
    FUZZ_CHECK(
        std::equal(rows->begin(), rows->end(), e->bitmap.data() + k_bitmap,
                   [](uint8_t ink, uint8_t lit) { return ink == static_cast<uint8_t>(~lit); }));
  }
  for (std::size_t i = 0; i < commands; ++i) {
    e->bitmap[k_request] = k_request_command;
    e->bitmap[k_key_kind] = command[2 * i] & 1;
    e->bitmap[k_key_value] = command[2 * i + 1];
    engine::engine_call(e->file, e->bitmap, e->video);
    FUZZ_CHECK(e->bitmap[k_status] <= k_status_not_a_command);
    check_view(e->bitmap);
  }
  if (flags & 2) {
    load(*e, picture, k_request_load, screen);
    check_view(e->bitmap);
  }

  // The export of the same file, as `luxo --export` writes it.
  if (flags & 4) {
    const auto pbm = picture_export::export_picture(picture, picture_export::PictureFormat::pbm);
    FUZZ_CHECK(pbm.ok() && pbm->size() == std::strlen("P4\n576 720\n") + k_bitmap_bytes);
  }
  if (flags & 8) {
    const auto png = picture_export::export_picture(picture, picture_export::PictureFormat::png);
    FUZZ_CHECK(png.ok() && png->size() > 8 && (*png)[1] == 'P' && (*png)[2] == 'N');
  }
  return 0;
}
