/*
 * Turns a Video, which it only reads, into an RGB image, a text form and the three snapshot files.
 * The PNG does not come from render_screen: index_screen packs palette indices for the encoder,
 * while render_screen spends three bytes on each pixel. The two paths decode the same memory
 * separately, so a change to bit order or colours in one has to be made in the other.
 */
#include "engine/platform/snapshot.h"

#include <algorithm>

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

// The snapshot picture as palette indices: the graphics screens are their
// video memory rows (one or two bits a pixel, as the adapter shows them), the
// text screen four bits a pixel in the 16 colours.
struct IndexedScreen {
  int width = 0;
  int bit_depth = 0;
  // Three bytes an entry, in index order: entry 2 is bytes 6 to 8.
  std::vector<uint8_t> palette_rgb;
  // Rows from the top down without gaps, the leftmost pixel in the highest bits of its byte.
  std::vector<uint8_t> indices;
};

void add_colour(std::vector<uint8_t>& palette_rgb, Rgb c) {
  palette_rgb.insert(palette_rgb.end(), {c.r, c.g, c.b});
}

// The encoder needs the rows one after another, so each is fetched through line_offset, which
// knows where a picture row lies in video memory.
void copy_graphics_rows(const Video& video, std::vector<uint8_t>& indices) {
  const auto memory = video.memory();
  indices.resize(std::size_t{k_line_bytes} * k_graphics_height);
  for (int y = 0; y < k_graphics_height; ++y) {
    std::copy_n(memory.begin() + line_offset(y), k_line_bytes,
                indices.begin() + std::ptrdiff_t{k_line_bytes} * y);
  }
}

// Text cells: each glyph row gives 8 pixels, 4 bytes of two pixels each.
void paint_text_cells(const Video& video, std::vector<uint8_t>& indices) {
  constexpr int k_row_bytes = k_graphics_width / 2;
  indices.resize(std::size_t{k_row_bytes} * k_graphics_height);
  for (int row = 1; row <= k_text_rows; ++row) {
    for (int column = 1; column <= k_text_columns; ++column) {
      const uint8_t attribute = video.attribute_at(row, column);
      const uint8_t fg = attribute & 15;
      // All four high bits count as background, so it can be any of the 16 colours: attribute 0x1F
      // gives foreground 15 on background 1.
      const uint8_t bg = attribute >> 4;
      const auto rows = glyph(video.char_at(row, column));
      for (int line = 0; line < 8; ++line) {
        const int y = 8 * (row - 1) + line;
        uint8_t* out = indices.data() + std::size_t{k_row_bytes} * y + 4 * (column - 1);
        for (int pair = 0; pair < 4; ++pair) {
          // Brings the pair's two pixels to bits 7 and 6; bits shifted higher stay in the int but
          // are not tested. Glyph row 0xC0 with colours 15 on 1 gives 0xFF, 0x11, 0x11, 0x11.
          const int bits = rows[line] << (2 * pair);
          out[pair] =
              static_cast<uint8_t>(((bits & 0x80) ? fg : bg) << 4 | ((bits & 0x40) ? fg : bg));
        }
      }
    }
  }
}

// Colours are added in the order of the pixel values, because a pixel's value is its index in the
// palette. Both graphics modes can share copy_graphics_rows: a line of 320 pixels at two bits
// fills as many bytes as 640 at one bit.
IndexedScreen index_screen(const Video& video) {
  IndexedScreen screen;
  switch (video.mode()) {
    case ScreenMode::four_colour:
      screen.width = k_four_colour_width;
      screen.bit_depth = 2;
      for (int value = 0; value < 4; ++value) {
        add_colour(screen.palette_rgb, four_colour_rgb(video, value));
      }
      copy_graphics_rows(video, screen.indices);
      break;
    case ScreenMode::two_colour:
      screen.width = k_graphics_width;
      screen.bit_depth = 1;
      add_colour(screen.palette_rgb, two_colour_rgb(0));
      add_colour(screen.palette_rgb, two_colour_rgb(1));
      copy_graphics_rows(video, screen.indices);
      break;
    case ScreenMode::text:
      screen.width = k_graphics_width;
      screen.bit_depth = 4;
      for (const Rgb c : k_cga_colours) add_colour(screen.palette_rgb, c);
      paint_text_cells(video, screen.indices);
      break;
  }
  return screen;
}

bool write_bytes(const std::string& path, const void* data, std::size_t size) {
  return host::write_scratch_file(path, {static_cast<const uint8_t*>(data), size}).ok();
}

}  // namespace

format::Image render_screen(const Video& video) {
  format::Image image;
  image.channels = 3;
  const auto memory = video.memory();
  image.height = k_graphics_height;
  if (video.mode() == ScreenMode::four_colour) {
    image.width = k_four_colour_width;
    image.samples.resize(3 * image.width * image.height);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint8_t byte = memory[line_offset(y) + x / 4];
        // Four pixels to a byte, the leftmost in the top two bits: x = 5 reads byte 1 and shifts
        // it by 4.
        const int value = (byte >> (6 - 2 * (x % 4))) & 3;
        put(image.samples, y * image.width + x, four_colour_rgb(video, value));
      }
    }
    return image;
  }
  image.width = k_graphics_width;
  image.samples.resize(3 * image.width * image.height);
  if (video.mode() == ScreenMode::two_colour) {
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        put(image.samples, y * image.width + x, two_colour_rgb(video.pixel(x, y)));
      }
    }
    return image;
  }
  // Only the text screen gets this far; the two graphics modes have returned above.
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
          put(image.samples, y * image.width + x, (rows[line] & (0x80 >> bit)) ? fg : bg);
        }
      }
    }
  }
  return image;
}

// The header line reads like "mode=text cursor=3,14 beeps=0", with the cursor's row and column
// counted from 1. Graphics screens give that line alone.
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
      // A character may become several UTF-8 bytes. Trimming single bytes below cannot cut one in
      // half, since no byte of a longer sequence equals a space. A blank row ends as an empty
      // line, which keeps the row count.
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
  // Stops at the first failure, so the text is not attempted when the memory dump fails. Files
  // already written stay in the folder.
  if (!write_bytes(base + ".vram", memory.data(), memory.size()) ||
      !write_bytes(base + ".txt", text.data(), text.size())) {
    return util::fail("cannot write snapshot " + base);
  }
  // The picture last: a program that cannot make PNG files (its PNG module
  // missing) still leaves the screen's memory and text.
  const IndexedScreen screen = index_screen(video);
  auto png = format::encode_png_indexed(screen.width, k_graphics_height, screen.bit_depth,
                                        screen.palette_rgb, screen.indices);
  // The encoder's own message is passed on, unlike the write failures, which name the snapshot's
  // path.
  if (!png) return util::fail(png.error());
  if (!write_bytes(base + ".png", png->data(), png->size()))
    return util::fail("cannot write snapshot " + base);
  return {};
}

util::Result<void, std::string> prepare_snapshot_dir(const std::string& dir) {
  auto ready = host::prepare_folder(dir);
  if (ready) return {};
  switch (ready.error().error) {
    case host::FolderError::cannot_create:
      return util::fail("cannot create the snapshot folder " + dir);
    // Leads to the message after the switch, which also gives the function a result on every path.
    case host::FolderError::cannot_write:
      break;
  }
  return util::fail("cannot write in the snapshot folder " + dir);
}

}  // namespace platform
