// A key as the programs' poll_key delivers it: nothing, one byte for an
// ordinary key, or the byte 0 and a scan code for an extended key. The
// bytes and scan codes are named in engine/util/pc_keys.h.
#pragma once

#include <cstdint>

#include "engine/util/pc_keys.h"

namespace viewer {

class KeyCode {
 public:
  KeyCode() = default;
  static KeyCode character(uint8_t ch) { return KeyCode(1, ch, 0); }
  static KeyCode extended(uint8_t scan) { return KeyCode(2, 0, scan); }

  bool empty() const { return length_ == 0; }
  bool is_extended() const { return length_ == 2; }
  // True for the one-byte key ch.
  bool is(uint8_t ch) const { return length_ == 1 && first_ == ch; }
  // True for the extended key with this scan code.
  bool is_scan(uint8_t scan) const { return length_ == 2 && second_ == scan; }

  // The two-byte form of the engine's key command: 1 and the character for
  // an ordinary key, 0 and the scan code for an extended one.
  uint8_t kind() const { return length_ == 1 ? 1 : 0; }
  uint8_t value() const { return length_ == 1 ? first_ : second_; }

  bool operator==(const KeyCode&) const = default;

 private:
  KeyCode(uint8_t length, uint8_t first, uint8_t second)
      : length_(length), first_(first), second_(second) {}

  uint8_t length_ = 0;
  uint8_t first_ = 0;
  uint8_t second_ = 0;
};

}  // namespace viewer
