#include "engine/backends/window/keymap.h"

#include <array>

#include "engine/platform/cp437.h"

namespace platform::sdl {
namespace {

// The cursor block: the key alone and with Ctrl. The BIOS has no Ctrl form
// of Up, Down, Ins and Del; those keys then arrive as they are.
struct CursorKey {
  SDL_Keycode sym;
  SDL_Keycode keypad_sym;
  uint8_t scan;
  uint8_t ctrl_scan;
};

constexpr std::array<CursorKey, 10> k_cursor_keys = {{
    {SDLK_HOME, SDLK_KP_7, scan::home, scan::ctrl_home},
    {SDLK_UP, SDLK_KP_8, scan::up, scan::up},
    {SDLK_PAGEUP, SDLK_KP_9, scan::page_up, scan::ctrl_page_up},
    {SDLK_LEFT, SDLK_KP_4, scan::left, scan::ctrl_left},
    {SDLK_RIGHT, SDLK_KP_6, scan::right, scan::ctrl_right},
    {SDLK_END, SDLK_KP_1, scan::end, scan::ctrl_end},
    {SDLK_DOWN, SDLK_KP_2, scan::down, scan::down},
    {SDLK_PAGEDOWN, SDLK_KP_3, scan::page_down, scan::ctrl_page_down},
    {SDLK_INSERT, SDLK_KP_0, scan::ins, scan::ins},
    {SDLK_DELETE, SDLK_KP_PERIOD, scan::del, scan::del},
}};

struct Modifiers {
  bool shift, ctrl, alt, num;
};

Modifiers modifiers(Uint16 mod) {
  // Only the left Alt key makes Alt combinations: the right one is AltGr on
  // many layouts and gives characters.
  return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_LALT) != 0,
          (mod & KMOD_NUM) != 0};
}

std::optional<Key> function_key(SDL_Keycode sym, const Modifiers& m) {
  if (sym < SDLK_F1 || sym > SDLK_F10) return std::nullopt;
  const int n = static_cast<int>(sym - SDLK_F1);
  const uint8_t base = m.alt     ? scan::alt_f1
                       : m.ctrl  ? scan::ctrl_f1
                       : m.shift ? scan::shift_f1
                                 : scan::f1;
  return extended_key(static_cast<uint8_t>(base + n));
}

// The cursor block and, with Num Lock off (or Shift with it on), the keypad.
std::optional<KeyDown> cursor_key(SDL_Keycode sym, const Modifiers& m) {
  for (const CursorKey& k : k_cursor_keys) {
    const bool keypad = sym == k.keypad_sym;
    if (sym != k.sym && !keypad) continue;
    if (keypad && m.num != m.shift) return KeyDown{std::nullopt, true};  // a digit: text follows
    return KeyDown{extended_key(m.ctrl ? k.ctrl_scan : k.scan), false};
  }
  if (sym == SDLK_KP_5 && m.num == m.shift) return KeyDown{std::nullopt, false};
  return std::nullopt;
}

std::optional<Key> control_key(SDL_Keycode sym, const Modifiers& m) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return m.ctrl ? Key{chars::ctrl_enter, scan::enter} : k_enter;
    case SDLK_ESCAPE:
      return k_escape;
    case SDLK_BACKSPACE:
      return m.ctrl ? Key{chars::ctrl_backspace, scan::backspace} : k_backspace;
    case SDLK_TAB:
      return m.shift ? extended_key(scan::tab) : k_tab;
    case SDLK_SPACE:
      return (m.ctrl || m.alt) ? std::optional<Key>(k_space) : std::nullopt;
    default:
      return std::nullopt;
  }
}

// Ctrl or Alt with a printable key: Ctrl-letter gives the control character,
// Alt-letter and Alt-digit an extended key; other combinations give nothing.
KeyDown combination_key(SDL_Keycode sym, const Modifiers& m) {
  const bool letter = sym >= SDLK_a && sym <= SDLK_z;
  const uint8_t ch = static_cast<uint8_t>(sym);
  if (m.alt && !m.ctrl) {
    if (letter) return {extended_key(character_key(ch).scan), false};
    if (sym >= SDLK_1 && sym <= SDLK_9)
      return {extended_key(static_cast<uint8_t>(scan::alt_1 + (sym - SDLK_1))), false};
    if (sym == SDLK_0) return {extended_key(scan::alt_1 + 9), false};
    if (sym == SDLK_MINUS) return {extended_key(scan::alt_minus), false};
    if (sym == SDLK_EQUALS) return {extended_key(scan::alt_equals), false};
  }
  if (m.ctrl && !m.alt && letter) {
    return {Key{static_cast<uint8_t>(ch - 'a' + 1), character_key(ch).scan}, false};
  }
  return {std::nullopt, false};
}

// One code point from UTF-8 text; bytes that are no character give 0, a
// maximal ill-formed subpart at a time.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const Utf8Char c = next_utf8(text.substr(i));
  i += c.length;
  return c.valid ? c.code_point : 0;
}

}  // namespace

KeyDown map_key_down(SDL_Keycode sym, Uint16 mod) {
  const Modifiers m = modifiers(mod);
  if (auto key = function_key(sym, m)) return {key, false};
  if (auto cursor = cursor_key(sym, m)) return *cursor;
  if (auto key = control_key(sym, m)) return {key, false};
  if (m.ctrl || m.alt) {
    // Modifier keys themselves say nothing yet.
    if (sym == SDLK_LCTRL || sym == SDLK_RCTRL || sym == SDLK_LALT || sym == SDLK_RALT ||
        sym == SDLK_LSHIFT || sym == SDLK_RSHIFT)
      return {std::nullopt, true};
    return combination_key(sym, m);
  }
  return {std::nullopt, true};
}

std::vector<Key> map_text(std::string_view utf8) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = next_code_point(utf8, i);
    uint8_t ch = 0;
    if (c >= 32 && c != 127 && unicode_to_cp437(c, ch)) keys.push_back(character_key(ch));
  }
  return keys;
}

bool is_fullscreen_toggle(SDL_Keycode sym, Uint16 mod) {
  return (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0;
}

}  // namespace platform::sdl
