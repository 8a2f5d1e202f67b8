// The key help of the viewing screens, and the two decoy ("BOSS") screens
// that hide the picture until Ctrl-Home.
#pragma once

#include <array>
#include <string_view>

#include "engine/platform/platform.h"
#include "view/key_input.h"

namespace viewer {

inline constexpr int k_help_first_row = 3;
inline constexpr int k_help_column = 17;
inline constexpr std::size_t k_help_line_count = 21;

// The help lines, 50 characters each, for rows 3 to 23.
const std::array<std::string_view, k_help_line_count>& help_lines();

// Draws the help on the current screen (the text screen, or the two-colour
// screen over the picture) and returns; it reads no key.
void show_help(platform::Video& video);

enum class BossScreen {
  prompt,        // Ins: an idle DOS prompt at the current drive's root
  parity_error,  // Del: a machine stopped by a hardware fault
};

// Shows the decoy screen on the text screen and returns once Ctrl-Home has
// been pressed; every other key is read and dropped. The caller then
// restores its graphics screen and redraws the picture.
void show_boss_screen(platform::Platform& platform, KeyInput& keys, BossScreen screen);

}  // namespace viewer
