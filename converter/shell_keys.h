// The converter's keyboard and speaker helpers. Its poll_key knows two
// prefix bytes that keyboard macro programs send: 255, which only announces
// the key after it, and 128, which turns the key after it into an extended
// key (scan code: the key's byte + 27).
#pragma once

#include <functional>
#include <optional>

#include "converter/state.h"
#include "engine/platform/keys.h"
#include "view/key_code.h"
#include "view/key_input.h"

namespace converter {

inline constexpr uint8_t k_announce_prefix = 255;
inline constexpr uint8_t k_extend_prefix = 128;
inline constexpr int k_extend_offset = 27;

// The key code for a key read from the BIOS, with the prefix rules: `next`
// waits for the key a prefix belongs to and gives nothing when the wait was
// stopped (F9 or F10); the code is then empty. Letters are upper-cased.
viewer::KeyCode decode_key(platform::Key first,
                           const std::function<std::optional<platform::Key>()>& next);

// The converter's helpers for the shared viewing loop.
class ConverterKeys final : public viewer::KeyInput {
 public:
  explicit ConverterKeys(State& st) : st_(st) {}
  viewer::KeyCode poll_key() override;
  void beep() override;
  bool ending() const override;

 private:
  State& st_;
};

// Reads one key without waiting into key_code and returns it.
viewer::KeyCode poll_key(State& st);
// Reads keys until none is pending; key_code is empty afterwards.
void flush_keys(State& st);
// 600 Hz for 2 timer ticks.
void beep(State& st);

}  // namespace converter
