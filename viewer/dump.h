// The image dump: Alt-D in the viewing loop writes the engine's working
// memory after its first block to a new file, guarded by an authorization
// code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/display/engine.h"
#include "engine/platform/platform.h"
#include "view/key_input.h"

namespace viewer {

inline constexpr std::string_view k_dump_code_setting = "LUXO_DUMP_CODE";
inline constexpr std::string_view k_default_dump_code = "KZWD";

// The authorization code from the setting, upper-cased; the default when
// the setting is missing or empty (an empty code would let a bare RETURN
// through).
std::string dump_code_setting(const platform::Platform& platform);

// Blocks 1 to dump_blocks of the bitmap buffer are dumped: the active
// view's rows of 72 bytes, rounded up to whole blocks.
std::size_t dump_blocks(const engine::Buffer& bitmap_buffer);

// Asks for the code and the output name on the text screen and writes the
// dump. A wrong code returns at once; an existing name, or a file that
// cannot be created or written, gives a message and waits for a key, and
// leaves no file behind. The caller restores the picture.
void dump_image(platform::Platform& platform, KeyInput& keys, const engine::Buffer& bitmap_buffer,
                std::string_view code);

}  // namespace viewer
