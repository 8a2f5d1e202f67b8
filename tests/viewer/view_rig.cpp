/*
 * Supplies the viewer tests with scripted keys, a headless platform, loaded sample pictures and a
 * way to read text back from graphics memory. A test spells its keys as a string, which becomes
 * the list that the fake keyboard hands out one poll at a time. Screen text is checked by
 * comparing video memory with the font's glyphs, pixel for pixel.
 */
#include "view_rig.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/backends/backend_factory.h"
#include "engine/platform/font.h"
#include "support/process.h"
#include "view/picture_file.h"

namespace viewer::test {

KeyCode FakeKeys::poll_key() {
  // Each key is followed by one empty poll, so callers also go through their no-key path between
  // keys.
  if (gap_) {
    gap_ = false;
    return KeyCode();
  }
  gap_ = true;
  if (next_ < keys_.size()) return keys_[next_++];
  // Running out is reported once, then Ctrl-Home and Esc alternate. Ctrl-Home ends a decoy screen
  // and Esc leaves the picture, so a view that outlives its script still finishes.
  if (extra_++ == 0) ADD_FAILURE() << "the keys were used up";
  return extra_ % 2 ? KeyCode::extended(platform::scan::ctrl_home)
                    : KeyCode::character(platform::chars::escape);
}

std::vector<KeyCode> keys_from(const std::string& text) {
  namespace scan = platform::scan;
  static const std::map<std::string, KeyCode> k_names = {
      {"F1", KeyCode::extended(scan::f1)},
      {"F2", KeyCode::extended(scan::f2)},
      {"F8", KeyCode::extended(scan::f8)},
      {"Ins", KeyCode::extended(scan::ins)},
      {"Del", KeyCode::extended(scan::del)},
      {"Alt-D", KeyCode::extended(scan::alt_d)},
      {"Ctrl-Home", KeyCode::extended(scan::ctrl_home)},
      {"Esc", KeyCode::character(platform::chars::escape)},
      {"Enter", KeyCode::character(platform::chars::enter)},
      {"Down", KeyCode::extended(scan::down)},
  };
  std::vector<KeyCode> keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    if (text[i] == '<') {
      const std::size_t end = text.find('>', i);
      // In "P <Down> D" the brackets are at 2 and 7, so four characters from 3 give "Down". A name
      // not in the table throws.
      keys.push_back(k_names.at(text.substr(i + 1, end - i - 1)));
      i = end;
    } else {
      keys.push_back(KeyCode::character(static_cast<uint8_t>(text[i])));
    }
  }
  return keys;
}

std::unique_ptr<platform::Platform> make_platform() {
  return std::make_unique<platform::Platform>(
      platform::Options{}, platform::make_headless_backend(), std::vector<platform::ScriptItem>{});
}

std::unique_ptr<LoadedBuffers> load_sample(const std::string& name) {
  auto buffers = std::make_unique<LoadedBuffers>();
  const auto bytes = test_support::read_bytes(std::string(SAMPLES_DIR) + "/" + name);
  EXPECT_FALSE(bytes.empty()) << name;
  // The copy stops at the buffer size, while the length passed to prepare_load comes from the
  // whole file under its own cap.
  const std::size_t n = std::min(bytes.size(), engine::k_buffer_bytes);
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n),
            buffers->file_buffer.data());
  prepare_load(buffers->bitmap_buffer,
               static_cast<uint32_t>(std::min<std::size_t>(bytes.size(), k_max_picture_length)),
               LoadRequest::first);
  return buffers;
}

bool graphics_text_at(const platform::Video& video, int row, int column, std::string_view text) {
  return graphics_text_at(video.memory(), video.mode() == platform::ScreenMode::four_colour, row,
                          column, text);
}

bool graphics_text_at(std::span<const uint8_t> memory, bool four, int row, int column,
                      std::string_view text) {
  if (memory.size() != platform::k_video_bytes) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto shape = platform::glyph(static_cast<uint8_t>(text[i]));
    for (int line = 0; line < 8; ++line) {
      const int offset = platform::line_offset(8 * (row - 1) + line);
      const int cell = column - 1 + static_cast<int>(i);
      uint16_t shown = 0;
      uint16_t wanted = shape[line];
      if (four) {
        // Two bits a pixel: a white pixel is 3, a black one 0.
        shown =
            static_cast<uint16_t>(memory[offset + 2 * cell] << 8 | memory[offset + 2 * cell + 1]);
        uint16_t spread = 0;
        // Each glyph bit is doubled to match the two-byte cell, so 0x81 becomes 0xC003.
        for (int bit = 0; bit < 8; ++bit) {
          if (wanted & (0x80 >> bit)) spread |= static_cast<uint16_t>(0xC000 >> (2 * bit));
        }
        wanted = spread;
      } else {
        shown = memory[offset + cell];
      }
      if (shown != wanted) return false;
    }
  }
  return true;
}

}  // namespace viewer::test
