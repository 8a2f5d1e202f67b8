// Reading a picture file whole into the file buffer and preparing the
// engine's load command. Shared by every program that views pictures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/display/engine.h"
#include "engine/dos/dos.h"

namespace viewer {

inline constexpr uint32_t k_max_picture_length = 65534;
inline constexpr std::size_t k_block_bytes = 1024;

// The engine's load request: 0 builds the engine's tables (the first load of
// a run), 2 relies on the tables built before.
enum class LoadRequest { first, later };

// The name for a typed line that is already upper-cased: ".MAC" is added
// when the line holds no "." anywhere.
std::string make_file_name(std::string line);

// True when the file can be opened for reading.
bool file_exists(dos::Dos& dos, std::string_view path);

// Reads the file in 1024-byte blocks into file_buffer (at most its first
// 65,536 bytes; the length handed on is capped at 65,534), then writes the
// load command into the control block. On a failure the control block is
// left as it was.
dos::Result<void> read_picture(dos::Dos& dos, std::string_view path, engine::Buffer& file_buffer,
                               engine::Buffer& bitmap_buffer, LoadRequest request);

// Writes the control block of a load: request, status 0, the length, and
// the two-colour screen.
void prepare_load(engine::Buffer& bitmap_buffer, uint32_t picture_length, LoadRequest request);

}  // namespace viewer
