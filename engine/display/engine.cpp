// Placeholder until the engine is in.
#include "engine/display/engine.h"

namespace engine {

void engine_call(Buffer&, Buffer& bitmap_buffer, std::span<uint8_t, platform::k_video_bytes>) {
  bitmap_buffer[1] = 0;
}
void get_current_directory(dos::Dos&, std::span<uint8_t> buffer) {
  if (!buffer.empty()) buffer[0] = ' ';
}
void select_drive(dos::Dos&, uint16_t&) {}

}  // namespace engine
