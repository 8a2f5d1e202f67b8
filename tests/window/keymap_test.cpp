// The host keys as BIOS keys, without a display: key presses and text.
#include "engine/backends/window/keymap.h"

#include <gtest/gtest.h>

#include <ostream>

namespace platform {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in Key's own
// namespace, not in platform::sdl. The int{} casts print both codes as numbers, where a byte-sized
// type would be streamed as a raw character.
void PrintTo(const Key& key, std::ostream* os) {
  *os << key_name(key) << " (" << int{key.ch} << ", " << int{key.scan} << ")";
}
}  // namespace platform

namespace platform::sdl {
namespace {

struct PressCase {
  const char* name;
  SDL_Keycode sym;
  Uint16 mod;
  // Empty when the press itself gives no key. takes_text then tells the two reasons apart: true
  // leaves the character to a later text event, false means the press is swallowed, as with
  // Alt-comma. No row has both a key and takes_text, since that would deliver one press twice.
  std::optional<Key> key;
  bool takes_text;
};

constexpr Key ext(uint8_t scan_code) {
  return extended_key(scan_code);
}

// The function keys run in blocks of ten: plain from 59, Shift from 84, Ctrl from 94, Alt from
// 104, so Ctrl-F10 is 94 + 9 = 103. Ctrl with a letter gives its place in the alphabet plus the
// letter's scan code: C is {3, 46}. A Ctrl chord without a code of its own may fall back to the
// plain key (Ctrl-Up stays 72) or give nothing (Ctrl-1). Shift turns Num Lock round on the keypad,
// and the right Alt is left to the keyboard layout.
const PressCase k_presses[] = {
    {"F1", SDLK_F1, 0, ext(59), false},
    {"F10", SDLK_F10, 0, ext(68), false},
    {"Shift-F1", SDLK_F1, KMOD_LSHIFT, ext(84), false},
    {"Ctrl-F10", SDLK_F10, KMOD_RCTRL, ext(103), false},
    {"Alt-F2", SDLK_F2, KMOD_LALT, ext(105), false},
    {"F11 is no BIOS key", SDLK_F11, 0, std::nullopt, true},
    {"Home", SDLK_HOME, 0, ext(71), false},
    {"Up", SDLK_UP, 0, ext(72), false},
    {"PgUp", SDLK_PAGEUP, 0, ext(73), false},
    {"Left", SDLK_LEFT, 0, ext(75), false},
    {"Right", SDLK_RIGHT, 0, ext(77), false},
    {"End", SDLK_END, 0, ext(79), false},
    {"Down", SDLK_DOWN, 0, ext(80), false},
    {"PgDn", SDLK_PAGEDOWN, 0, ext(81), false},
    {"Ins", SDLK_INSERT, 0, ext(82), false},
    {"Del", SDLK_DELETE, 0, ext(83), false},
    {"Ctrl-Left", SDLK_LEFT, KMOD_LCTRL, ext(115), false},
    {"Ctrl-Right", SDLK_RIGHT, KMOD_RCTRL, ext(116), false},
    {"Ctrl-End", SDLK_END, KMOD_LCTRL, ext(117), false},
    {"Ctrl-PgDn", SDLK_PAGEDOWN, KMOD_LCTRL, ext(118), false},
    {"Ctrl-Home", SDLK_HOME, KMOD_LCTRL, ext(119), false},
    {"Ctrl-PgUp", SDLK_PAGEUP, KMOD_LCTRL, ext(132), false},
    {"Ctrl-Up has no BIOS code", SDLK_UP, KMOD_LCTRL, ext(72), false},
    {"Shift-Right", SDLK_RIGHT, KMOD_LSHIFT, ext(77), false},
    {"keypad 8, Num Lock off", SDLK_KP_8, 0, ext(72), false},
    {"keypad 7 with Ctrl", SDLK_KP_7, KMOD_LCTRL, ext(119), false},
    {"keypad ., Num Lock off", SDLK_KP_PERIOD, 0, ext(83), false},
    {"keypad 8, Num Lock on", SDLK_KP_8, KMOD_NUM, std::nullopt, true},
    {"keypad 8, Num Lock on, Shift", SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, ext(72), false},
    {"keypad 5, Num Lock off", SDLK_KP_5, 0, std::nullopt, false},
    {"Enter", SDLK_RETURN, 0, k_enter, false},
    {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, k_enter, false},
    {"Ctrl-Enter", SDLK_RETURN, KMOD_LCTRL, Key{10, 28}, false},
    {"Esc", SDLK_ESCAPE, 0, k_escape, false},
    {"Backspace", SDLK_BACKSPACE, 0, k_backspace, false},
    {"Tab", SDLK_TAB, 0, k_tab, false},
    {"Shift-Tab", SDLK_TAB, KMOD_RSHIFT, ext(15), false},
    {"Space comes as text", SDLK_SPACE, 0, std::nullopt, true},
    {"a comes as text", SDLK_a, 0, std::nullopt, true},
    {"Shift-a comes as text", SDLK_a, KMOD_LSHIFT, std::nullopt, true},
    {"Caps Lock a comes as text", SDLK_a, KMOD_CAPS, std::nullopt, true},
    {"Alt-D", SDLK_d, KMOD_LALT, ext(32), false},
    {"Alt-Shift-D", SDLK_d, KMOD_LALT | KMOD_LSHIFT, ext(32), false},
    {"Alt-Q", SDLK_q, KMOD_LALT, ext(16), false},
    {"Alt-1", SDLK_1, KMOD_LALT, ext(120), false},
    {"Alt-0", SDLK_0, KMOD_LALT, ext(129), false},
    {"Alt-=", SDLK_EQUALS, KMOD_LALT, ext(131), false},
    {"Alt-comma gives nothing", SDLK_COMMA, KMOD_LALT, std::nullopt, false},
    {"AltGr-q is the layout's", SDLK_q, KMOD_RALT, std::nullopt, true},
    {"Ctrl-C", SDLK_c, KMOD_LCTRL, Key{3, 46}, false},
    {"Ctrl-Z", SDLK_z, KMOD_RCTRL, Key{26, 44}, false},
    {"Ctrl-1 gives nothing", SDLK_1, KMOD_LCTRL, std::nullopt, false},
    {"Ctrl-Alt-D gives nothing", SDLK_d, KMOD_LCTRL | KMOD_LALT, std::nullopt, false},
    {"Ctrl alone waits", SDLK_LCTRL, KMOD_LCTRL, std::nullopt, true},
    {"Ctrl-Space", SDLK_SPACE, KMOD_LCTRL, k_space, false},
};

TEST(KeyMap, KeyPressesGiveBiosKeys) {
  for (const PressCase& c : k_presses) {
    SCOPED_TRACE(c.name);
    const KeyDown down = map_key_down(c.sym, c.mod);
    // Compares optionals, so an expected nullopt matches only a press that gave no key.
    EXPECT_EQ(down.key, c.key);
    EXPECT_EQ(down.takes_text, c.takes_text);
  }
}

struct TextCase {
  const char* text;
  std::vector<Key> keys;
};

TEST(KeyMap, TextGivesCodePage437CharactersWithTheScriptScanCodes) {
  // Literals are split before "b" because a hex escape takes in every hex digit after it: "\xBCb"
  // would be read as one escape. 'A' shares scan code 30 with 'a', while '!' and the accented
  // letters carry 0. In the last row 0x80 cannot follow 0xE0, so the three bytes are dropped
  // singly and the "b" after them survives.
  const TextCase cases[] = {
      {"a", {Key{'a', 30}}},
      {"A", {Key{'A', 30}}},
      {"!", {Key{'!', 0}}},
      {" ", {k_space}},
      {"7", {Key{'7', 8}}},
      {"\xC3\xA9", {Key{0x82, 0}}},  // e acute
      {"\xC3\xBC"
       "b",
       {Key{0x81, 0}, Key{'b', 48}}},  // u umlaut, then b
      {"\xE2\x82\xAC", {}},            // the euro sign is not in the code page
      {"\xF0\x9F\x98\x80", {}},        // nor are emoji
      {"\xC3", {}},                    // a broken sequence
      {"\xC0\xAF\xC1\x81", {}},        // overlong forms of "/" and "A"
      {"\xE0\x80\xAF"
       "b",
       {Key{'b', 48}}},  // dropped a maximal subpart at a time
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(map_text(c.text), c.keys);
  }
}

TEST(KeyMap, AltEnterIsTheFullScreenToggle) {
  // Either Alt counts here, unlike in map_key_down, where the right one does not make an Alt
  // chord.
  EXPECT_TRUE(is_fullscreen_toggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_TRUE(is_fullscreen_toggle(SDLK_KP_ENTER, KMOD_RALT));
  // Enter alone and Alt-D must stay out of the toggle, as both are BIOS keys in k_presses.
  EXPECT_FALSE(is_fullscreen_toggle(SDLK_RETURN, 0));
  EXPECT_FALSE(is_fullscreen_toggle(SDLK_d, KMOD_LALT));
}

}  // namespace
}  // namespace platform::sdl
