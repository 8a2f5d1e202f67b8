// The display engine: one entry point working on two caller-owned buffers
// of 65,536 bytes, and the two drive and directory services of the
// file-selection screens.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/platform/video.h"

namespace dos {
class Dos;
}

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

// Writes "L:\" and the current directory of the current drive, ended by a
// zero byte, into buffer when it has 128 bytes or more; a single space into
// byte 0 when it has 1 to 127; nothing when it is empty.
void get_current_directory(dos::Dos& dos, std::span<uint8_t> buffer);

// Selects the drive whose upper-case letter is in the low byte of
// letter_cell; on failure reselects the previous drive and puts its letter
// into the low byte.
void select_drive(dos::Dos& dos, uint16_t& letter_cell);

}  // namespace engine
