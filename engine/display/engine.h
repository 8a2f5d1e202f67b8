// The display engine: one entry point working on two caller-owned buffers
// of 65,536 bytes and video memory.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/util/pc_video.h"

namespace engine {

inline constexpr std::size_t k_buffer_bytes = 65536;

// Both buffers begin on a 16-byte boundary, as the engine's layout expects.
struct alignas(16) Buffer {
  std::array<uint8_t, k_buffer_bytes> bytes{};
  uint8_t& operator[](std::size_t i) { return bytes[i]; }
  const uint8_t& operator[](std::size_t i) const { return bytes[i]; }
  uint8_t* data() { return bytes.data(); }
  const uint8_t* data() const { return bytes.data(); }
};

// Carries out the request in the control block at the start of
// bitmap_buffer (load, or one key command) and draws into video memory.
// The engine keeps no state of its own between calls.
void engine_call(Buffer& file_buffer, Buffer& bitmap_buffer,
                 std::span<uint8_t, platform::k_video_bytes> video_memory);

}  // namespace engine
