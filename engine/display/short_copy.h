// Copying a few bytes without a call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace engine {

// Copies n bytes (at most Max, which is at most 128) with a few fixed-size
// moves, a head and a tail that may overlap, rather than a call: lines are
// short and of the same length on every line of a drawing, so the branches
// predict well.
template <std::size_t Max>
inline void copy_short(uint8_t* out, const uint8_t* in, std::size_t n) {
  static_assert(Max <= 128);
  auto head = [&](auto size) {
    if constexpr (size <= Max) std::memcpy(out, in, size);
  };
  auto tail = [&](auto size) {
    if constexpr (size <= Max) std::memcpy(out + n - size, in + n - size, size);
  };
  using std::integral_constant;
  if (n > 64) {
    head(integral_constant<std::size_t, 64>());
    if (n <= 80)
      tail(integral_constant<std::size_t, 16>());
    else if (n <= 96)
      tail(integral_constant<std::size_t, 32>());
    else
      tail(integral_constant<std::size_t, 64>());
  } else if (n >= 32) {
    head(integral_constant<std::size_t, 32>());
    tail(integral_constant<std::size_t, 32>());
  } else if (n >= 16) {
    head(integral_constant<std::size_t, 16>());
    tail(integral_constant<std::size_t, 16>());
  } else if (n >= 8) {
    head(integral_constant<std::size_t, 8>());
    tail(integral_constant<std::size_t, 8>());
  } else if (n >= 4) {
    head(integral_constant<std::size_t, 4>());
    tail(integral_constant<std::size_t, 4>());
  } else if (n >= 2) {
    head(integral_constant<std::size_t, 2>());
    tail(integral_constant<std::size_t, 2>());
  } else if (n == 1) {
    out[0] = in[0];
  }
}

}  // namespace engine
