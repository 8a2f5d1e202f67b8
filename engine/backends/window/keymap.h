// How the keys of the host keyboard arrive as BIOS keys: special keys and
// Ctrl and Alt combinations from the key-down event, printable characters
// from the text the host layout produced.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "engine/platform/keys.h"

namespace platform::sdl {

// What a key press means before any text arrives.
struct KeyDown {
  std::optional<Key> key;  // the BIOS key for a special key or a combination
  bool takes_text = true;  // false: the host's text for this press is dropped
};

// The BIOS key of a key press: function keys (also with Shift, Ctrl, Alt),
// cursor block and keypad (keypad digits only with Num Lock off), Enter,
// Esc, Backspace, Tab, Ctrl with a letter, left Alt with a letter or digit.
// Printable keys without Ctrl or Alt give no key here: their character comes
// from the text event, which follows the layout (Shift, AltGr, dead keys).
KeyDown map_key_down(SDL_Keycode sym, Uint16 mod);

// The keys of a text event: each character of the UTF-8 text that code page
// 437 has, with the scan code the key scripts give it.
std::vector<Key> map_text(std::string_view utf8);

// True for the full-screen toggle, Alt-Enter, which the program never sees.
bool is_fullscreen_toggle(SDL_Keycode sym, Uint16 mod);

}  // namespace platform::sdl
