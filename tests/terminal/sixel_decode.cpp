/*
 * Turns Sixel strings into colour register numbers on a canvas. The caller makes a blank canvas
 * first, and several sequences painted on it build up in layers, since pixels and registers carry
 * over between calls. The painter walks each string once, with a position and drawing colour that
 * start afresh every time.
 */
#include "sixel_decode.h"

namespace terminal_test {
namespace {

// A decimal number at `at`, which moves past it; 0 when there is none.
int number(std::string_view text, std::size_t& at) {
  int value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    value = value * 10 + (text[at++] - '0');
  return value;
}

}  // namespace

SixelCanvas blank_canvas(int width, int height) {
  SixelCanvas canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.pixels.assign(static_cast<std::size_t>(width) * height, -1);
  return canvas;
}

bool paint_sixel(SixelCanvas& canvas, std::string_view sequence, int top) {
  if (sequence.substr(0, 2) != "\x1bP") return false;
  std::size_t at = sequence.find('q');
  if (at == std::string_view::npos) return false;
  ++at;
  int x = 0;
  int y = top;
  int colour = 0;
  while (at < sequence.size()) {
    const char ch = sequence[at];
    if (ch == '\x1b') return sequence.substr(at, 2) == "\x1b\\";
    ++at;
    int repeat = 1;
    char sixel = ch;
    if (ch == '"') {
      for (int i = 0; i < 4; ++i) {
        number(sequence, at);
        if (at < sequence.size() && sequence[at] == ';') ++at;
      }
      continue;
    }
    if (ch == '#') {
      const int index = number(sequence, at);
      if (index < 0 || index > 255) return false;
      if (at < sequence.size() && sequence[at] == ';') {
        std::vector<int> values;
        while (at < sequence.size() && sequence[at] == ';') {
          ++at;
          values.push_back(number(sequence, at));
        }
        // Only an RGB definition such as #5;2;100;0;0 is accepted; it fills register 5 and leaves
        // the drawing colour as it was.
        if (values.size() != 4 || values[0] != 2) return false;
        canvas.registers[index] = {values[1], values[2], values[3]};
      } else {
        colour = index;
      }
      continue;
    }
    if (ch == '$') {
      x = 0;
      continue;
    }
    if (ch == '-') {
      x = 0;
      y += 6;
      continue;
    }
    if (ch == '!') {
      repeat = number(sequence, at);
      if (at >= sequence.size()) return false;
      sixel = sequence[at++];
    }
    if (sixel < 63 || sixel > 126) return false;
    const int bits = sixel - 63;
    for (int i = 0; i < repeat; ++i, ++x) {
      for (int dy = 0; dy < 6; ++dy) {
        // Bit 0 is the top row of the band: 'A' gives 65 - 63 = 2, so only row y + 1 is painted.
        // Points off the canvas are dropped while x still advances.
        if ((bits >> dy & 1) && x < canvas.width && y + dy < canvas.height && y + dy >= 0)
          canvas.pixels[static_cast<std::size_t>(y + dy) * canvas.width + x] = colour;
      }
    }
  }
  return false;
}

}  // namespace terminal_test
