// The colours a CGA monitor shows, shared by the snapshot writer and the
// window backend so that both agree.
#pragma once

#include <array>
#include <cstdint>

#include "engine/platform/video.h"

namespace platform {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The 16 colours of the text screen and of the four-colour background.
inline constexpr std::array<Rgb, 16> k_cga_colours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

constexpr Rgb cga_rgb(int colour) {
  return k_cga_colours[colour & 15];
}

// Pixel value 0 to 3 of the four-colour screen: 0 is the background colour;
// palette 1 gives light cyan, light magenta and white, palette 0 light
// green, light red and yellow (the bright set, which holds the white).
constexpr Rgb four_colour_rgb(int background, int palette, int pixel) {
  if (pixel == 0) return cga_rgb(background);
  constexpr int bright_palette1[] = {11, 13, 15};
  constexpr int bright_palette0[] = {10, 12, 14};
  return cga_rgb(palette ? bright_palette1[pixel - 1] : bright_palette0[pixel - 1]);
}

inline Rgb four_colour_rgb(const Video& video, int pixel) {
  return four_colour_rgb(video.background(), video.palette(), pixel);
}

// Two-colour screen: 0 black, 1 white.
constexpr Rgb two_colour_rgb(int pixel) {
  return pixel ? cga_rgb(15) : cga_rgb(0);
}

}  // namespace platform
