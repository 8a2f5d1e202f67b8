// The 8 x 8 character font in code page 437 order, converted at build time
// from a packaged console font.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

// Eight rows of the glyph of character ch, top first, most significant bit
// leftmost.
std::span<const uint8_t, 8> glyph(uint8_t ch);

}  // namespace platform
