/*
 * Turns platform key events into KeyCode values, and builds draining and waiting on the virtual
 * poll_key so that a subclass's key rules apply to both.
 */
#include "view/key_input.h"

namespace viewer {

void KeyInput::flush_keys() {
  while (!poll_key().empty()) {
  }
}

KeyCode KeyInput::wait_key() {
  while (!ending()) {
    if (const KeyCode key = poll_key(); !key.empty()) return key;
  }
  return KeyCode();
}

KeyCode BiosKeys::poll_key() {
  const auto key = platform_.poll_key();
  if (!key) return KeyCode();
  if (key->extended()) return KeyCode::extended(key->scan);
  return KeyCode::character(upper_case(key->ch));
}

void BiosKeys::beep() {
  platform_.tone(k_beep_hz, k_beep_ticks);
}

uint8_t upper_case(uint8_t ch) {
  // For example, 'q' (113) becomes 113 - 97 + 65 = 81, 'Q'.
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

void upper_case(std::string& text) {
  for (char& c : text) c = static_cast<char>(upper_case(static_cast<uint8_t>(c)));
}

}  // namespace viewer
