/*
 * Turns platform keys into viewer key codes, folding prefix bytes into the key after them. Polling
 * returns at once when no key is pending, but after a prefix it loops until the rest arrives or a
 * stop is requested. The free functions wrap a temporary ConverterKeys around the same state.
 */
#include "converter/shell_keys.h"

namespace converter {

namespace {

// Polls until a key comes or a stop is requested; a prefix byte is never
// left alone waiting for its key to be typed later.
std::optional<platform::Key> wait_prefixed_key(State& st) {
  while (!st.stop_requested()) {
    if (auto key = st.platform.poll_key()) return key;
  }
  return std::nullopt;
}

}  // namespace

viewer::KeyCode decode_key(platform::Key first,
                           const std::function<std::optional<platform::Key>()>& next) {
  platform::Key key = first;
  while (!key.extended() && key.ch == k_announce_prefix) {
    auto following = next();
    if (!following) return {};
    key = *following;
  }
  if (key.extended()) return viewer::KeyCode::extended(key.scan);
  if (key.ch == k_extend_prefix) {
    auto following = next();
    if (!following) return {};
    if (following->extended()) return viewer::KeyCode::extended(following->scan);
    // The sum is cut to a byte: 32 gives scan code 59, and 240 wraps to 11.
    return viewer::KeyCode::extended(static_cast<uint8_t>(following->ch + k_extend_offset));
  }
  return viewer::KeyCode::character(viewer::upper_case(key.ch));
}

viewer::KeyCode ConverterKeys::poll_key() {
  auto key = st_.platform.poll_key();
  if (!key) return {};
  return decode_key(*key, [this] { return wait_prefixed_key(st_); });
}

bool ConverterKeys::ending() const {
  return st_.platform.ending();
}

void ConverterKeys::beep() {
  st_.platform.tone(viewer::k_beep_hz, viewer::k_beep_ticks);
}

viewer::KeyCode poll_key(State& st) {
  st.key_code = ConverterKeys(st).poll_key();
  return st.key_code;
}

void flush_keys(State& st) {
  // An empty code also ends the loop when a stop interrupts a prefix wait.
  while (!poll_key(st).empty()) {
  }
}

void beep(State& st) {
  ConverterKeys(st).beep();
}

}  // namespace converter
