// What every part of one engine call works on: the two caller-owned
// buffers and video memory. Nothing here outlives the call.
#pragma once

#include <cstdint>
#include <span>

#include "engine/display/engine.h"
#include "engine/display/layout.h"
#include "engine/util/pc_video.h"

namespace engine {

struct Context {
  Buffer& file_buffer;
  Buffer& bitmap_buffer;
  std::span<uint8_t, platform::k_video_bytes> video;

  bool landscape_shown() const { return bitmap_buffer[layout::k_landscape_shown] == 1; }
  // The buffer that holds the bitmap of the orientation shown.
  Buffer& active_buffer() { return landscape_shown() ? file_buffer : bitmap_buffer; }
  uint8_t* active_bitmap() { return active_buffer().data() + layout::k_bitmap; }
  uint8_t* portrait_bitmap() { return bitmap_buffer.data() + layout::k_bitmap; }
  uint8_t* landscape_bitmap() { return file_buffer.data() + layout::k_bitmap; }
};

}  // namespace engine
