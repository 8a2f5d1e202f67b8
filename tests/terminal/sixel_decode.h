// A small Sixel reader for the tests: paints one DCS q ... ST sequence
// over a canvas of colour registers, leaving the pixels it does not set as
// they were, as a terminal does with a transparent background.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace terminal_test {

struct SixelCanvas {
  int width = 0;
  int height = 0;
  std::vector<int> pixels;  // colour register, -1 where nothing was drawn
  // The colours defined, as percentages of red, green and blue.
  std::vector<std::vector<int>> registers = std::vector<std::vector<int>>(256);
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

SixelCanvas blank_canvas(int width, int height);

// Paints `sequence` with its top-left pixel at (0, top) of the canvas;
// false when it is not a Sixel sequence this reader understands.
bool paint_sixel(SixelCanvas& canvas, std::string_view sequence, int top = 0);

}  // namespace terminal_test
