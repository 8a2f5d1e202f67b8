#include "engine/platform/snapshot.h"

#include "engine/format/png_writer.h"
#include "engine/host/host_files.h"
#include "engine/platform/cga_palette.h"
#include "engine/platform/cp437.h"
#include "engine/platform/font.h"

namespace platform {
namespace {

void put(std::vector<uint8_t>& rgb, std::size_t pixel, Rgb c) {
  rgb[3 * pixel] = c.r;
  rgb[3 * pixel + 1] = c.g;
  rgb[3 * pixel + 2] = c.b;
}

bool write_bytes(const std::string& path, const void* data, std::size_t size) {
  return host::write_scratch_file(path, {static_cast<const uint8_t*>(data), size}).ok();
}

}  // namespace

ScreenImage render_screen(const Video& video) {
  ScreenImage image;
  const auto memory = video.memory();
  image.height = k_graphics_height;
  if (video.mode() == ScreenMode::four_colour) {
    image.width = k_four_colour_width;
    image.rgb.resize(3 * image.width * image.height);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint8_t byte = memory[line_offset(y) + x / 4];
        const int value = (byte >> (6 - 2 * (x % 4))) & 3;
        put(image.rgb, y * image.width + x, four_colour_rgb(video, value));
      }
    }
    return image;
  }
  image.width = k_graphics_width;
  image.rgb.resize(3 * image.width * image.height);
  if (video.mode() == ScreenMode::two_colour) {
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        put(image.rgb, y * image.width + x, two_colour_rgb(video.pixel(x, y)));
      }
    }
    return image;
  }
  for (int row = 1; row <= k_text_rows; ++row) {
    for (int column = 1; column <= k_text_columns; ++column) {
      const uint8_t attribute = video.attribute_at(row, column);
      const Rgb fg = cga_rgb(attribute & 15);
      const Rgb bg = cga_rgb(attribute >> 4);
      const auto rows = glyph(video.char_at(row, column));
      for (int line = 0; line < 8; ++line) {
        for (int bit = 0; bit < 8; ++bit) {
          const int x = 8 * (column - 1) + bit;
          const int y = 8 * (row - 1) + line;
          put(image.rgb, y * image.width + x, (rows[line] & (0x80 >> bit)) ? fg : bg);
        }
      }
    }
  }
  return image;
}

std::string snapshot_text(const Video& video, int beeps) {
  std::string text = "mode=" + std::string(to_string(video.mode())) + " cursor=";
  if (video.cursor_visible()) {
    text += std::to_string(video.cursor_row()) + "," + std::to_string(video.cursor_column());
  } else {
    text += "hidden";
  }
  text += " beeps=" + std::to_string(beeps) + "\n";
  if (video.mode() != ScreenMode::text) return text;
  for (int row = 1; row <= k_text_rows; ++row) {
    std::string line;
    for (int column = 1; column <= k_text_columns; ++column) {
      line += cp437_to_utf8(video.char_at(row, column));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

util::Result<void, std::string> write_snapshot(const std::string& dir, const std::string& name,
                                               const Video& video, int beeps) {
  const std::string base = dir + "/" + name;
  const auto memory = video.memory();
  const std::string text = snapshot_text(video, beeps);
  const ScreenImage image = render_screen(video);
  auto png = format::encode_png_rgb(image.width, image.height, image.rgb);
  if (!png) return util::fail(png.error());
  if (!write_bytes(base + ".vram", memory.data(), memory.size()) ||
      !write_bytes(base + ".txt", text.data(), text.size()) ||
      !write_bytes(base + ".png", png->data(), png->size())) {
    return util::fail("cannot write snapshot " + base);
  }
  return {};
}

util::Result<void, std::string> prepare_snapshot_dir(const std::string& dir) {
  auto ready = host::prepare_folder(dir);
  if (ready) return {};
  switch (ready.error()) {
    case host::FolderError::cannot_create:
      return util::fail("cannot create the snapshot folder " + dir);
    case host::FolderError::cannot_write:
      break;
  }
  return util::fail("cannot write in the snapshot folder " + dir);
}

}  // namespace platform
