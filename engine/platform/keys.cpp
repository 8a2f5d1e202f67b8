/*
 * Translates between typed characters, key names and Key pairs. One table serves both naming
 * directions: key_from_name() searches it by name in any case, key_name() by the whole key.
 * character_key() instead works out scan codes from a character's place in its keyboard row.
 */
#include "engine/platform/keys.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace platform {
namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

// The size must match the entries: a larger one would leave blank entries at the end, and an empty
// name would then match them.
constexpr std::array<NamedKey, 29> k_named_keys = {{
    {"Enter", k_enter},
    {"Esc", k_escape},
    {"Backspace", k_backspace},
    {"Tab", k_tab},
    {"Space", k_space},
    {"F1", extended_key(scan::f1)},
    {"F2", extended_key(scan::f2)},
    {"F3", extended_key(scan::f3)},
    {"F4", extended_key(scan::f4)},
    {"F5", extended_key(scan::f5)},
    {"F6", extended_key(scan::f6)},
    {"F7", extended_key(scan::f7)},
    {"F8", extended_key(scan::f8)},
    {"F9", extended_key(scan::f9)},
    {"F10", extended_key(scan::f10)},
    {"Up", extended_key(scan::up)},
    {"Down", extended_key(scan::down)},
    {"Left", extended_key(scan::left)},
    {"Right", extended_key(scan::right)},
    {"PgUp", extended_key(scan::page_up)},
    {"PgDn", extended_key(scan::page_down)},
    {"Home", extended_key(scan::home)},
    {"End", extended_key(scan::end)},
    {"Ins", extended_key(scan::ins)},
    {"Del", extended_key(scan::del)},
    {"Ctrl-Left", extended_key(scan::ctrl_left)},
    {"Ctrl-Right", extended_key(scan::ctrl_right)},
    {"Ctrl-Home", extended_key(scan::ctrl_home)},
    {"Alt-D", extended_key(scan::alt_d)},
}};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Scan codes of the main keyboard block, by upper-case character.
constexpr std::string_view k_letter_row1 = "QWERTYUIOP";  // 16..25
constexpr std::string_view k_letter_row2 = "ASDFGHJKL";   // 30..38
constexpr std::string_view k_letter_row3 = "ZXCVBNM";     // 44..50

}  // namespace

// The character keeps its case while the scan code ignores it: 'a' and 'A' both stand at index 0
// of the second row and get scan code 30.
Key character_key(uint8_t ch) {
  switch (ch) {
    case chars::enter:
      return k_enter;
    case chars::escape:
      return k_escape;
    case chars::backspace:
      return k_backspace;
    case chars::tab:
      return k_tab;
    case chars::space:
      return k_space;
    default:
      break;
  }
  // Bytes from 128 up become 0, which is in no row, so no locale can turn them into a letter.
  const char upper = static_cast<char>(std::toupper(ch < 128 ? ch : 0));
  if (auto p = k_letter_row1.find(upper); upper && p != std::string_view::npos)
    return Key{ch, static_cast<uint8_t>(16 + p)};
  if (auto p = k_letter_row2.find(upper); upper && p != std::string_view::npos)
    return Key{ch, static_cast<uint8_t>(30 + p)};
  if (auto p = k_letter_row3.find(upper); upper && p != std::string_view::npos)
    return Key{ch, static_cast<uint8_t>(44 + p)};
  // '1' gives 2 and '9' gives 10; '0' follows the 9 on the keyboard, hence 11 below.
  if (ch >= '1' && ch <= '9') return Key{ch, static_cast<uint8_t>(2 + ch - '1')};
  if (ch == '0') return Key{ch, 11};
  // Character 0 ends here too, and the resulting key counts as extended().
  return Key{ch, 0};
}

std::optional<Key> key_from_name(std::string_view name) {
  for (const auto& named : k_named_keys) {
    if (equal_ignoring_case(named.name, name)) return named.key;
  }
  return std::nullopt;
}

std::string key_name(Key key) {
  for (const auto& named : k_named_keys) {
    if (named.key == key) return std::string(named.name);
  }
  char buffer[32];
  // Tested first, as an extended key has character 0 and would otherwise be shown as "byte 0".
  if (key.extended()) {
    std::snprintf(buffer, sizeof buffer, "scan %u", key.scan);
  } else if (key.ch > 32 && key.ch < 127) {
    std::snprintf(buffer, sizeof buffer, "%c", key.ch);
  } else {
    std::snprintf(buffer, sizeof buffer, "byte %u", key.ch);
  }
  return buffer;
}

}  // namespace platform
