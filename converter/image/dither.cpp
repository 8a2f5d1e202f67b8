#include "converter/image/dither.h"

#include <algorithm>
#include <array>

namespace image {
namespace {

constexpr float k_middle = 0.5f;

uint8_t quantise(float value) {
  return value >= k_middle ? 1 : 0;
}

void threshold(std::span<const float> linear, std::vector<uint8_t>& out) {
  for (std::size_t i = 0; i < linear.size(); ++i) out[i] = quantise(linear[i]);
}

// The 8 x 8 Bayer matrix: each cell's rank among the 64.
constexpr std::array<std::array<uint8_t, 8>, 8> k_bayer = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

void ordered(std::span<const float> linear, int width, int height, std::vector<uint8_t>& out) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = std::size_t(y) * width + x;
      // A level v lights v * 64 of the 64 cells.
      const float limit = (k_bayer[y & 7][x & 7] + 0.5f) / 64.0f;
      out[i] = linear[i] > limit ? 1 : 0;
    }
  }
}

// Atkinson's neighbourhood: two to the right, three below and one two rows
// down. His weights (an eighth each) drop a quarter of the error, which in
// linear light turns every grey darker than about a fifth to solid black
// and every grey lighter than four fifths to white; here each takes a
// sixth, so that a flat grey keeps its brightness, and the pattern keeps
// the short, open texture of that neighbourhood.
void atkinson(std::span<float> v, int width, int height, std::vector<uint8_t>& out) {
  const auto at = [&](int x, int y) -> float* {
    if (x < 0 || x >= width || y >= height) return nullptr;
    return &v[std::size_t(y) * width + x];
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float& here = v[std::size_t(y) * width + x];
      const float value = std::clamp(here, 0.0f, 1.0f);
      const uint8_t white = quantise(value);
      out[std::size_t(y) * width + x] = white;
      const float share = (value - white) / 6.0f;
      for (const auto& [dx, dy] : {std::pair{1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 2}}) {
        if (float* p = at(x + dx, y + dy)) *p += share;
      }
    }
  }
}

// Floyd-Steinberg with serpentine rows: 7/16 ahead, 3/16, 5/16 and 1/16 on
// the next row, mirrored on the rows taken right to left.
void floyd_steinberg(std::span<float> v, int width, int height, std::vector<uint8_t>& out) {
  for (int y = 0; y < height; ++y) {
    const bool forward = y % 2 == 0;
    const int step = forward ? 1 : -1;
    float* row = &v[std::size_t(y) * width];
    float* next = y + 1 < height ? row + width : nullptr;
    for (int n = 0; n < width; ++n) {
      const int x = forward ? n : width - 1 - n;
      const float value = std::clamp(row[x], 0.0f, 1.0f);
      const uint8_t white = quantise(value);
      out[std::size_t(y) * width + x] = white;
      const float error = value - white;
      const int ahead = x + step;
      const int behind = x - step;
      const bool has_ahead = ahead >= 0 && ahead < width;
      const bool has_behind = behind >= 0 && behind < width;
      if (has_ahead) row[ahead] += error * (7.0f / 16.0f);
      if (next) {
        if (has_behind) next[behind] += error * (3.0f / 16.0f);
        next[x] += error * (5.0f / 16.0f);
        if (has_ahead) next[ahead] += error * (1.0f / 16.0f);
      }
    }
  }
}

}  // namespace

std::optional<Dither> dither_named(const std::string& name) {
  for (const Dither d :
       {Dither::atkinson, Dither::floyd_steinberg, Dither::ordered, Dither::threshold}) {
    if (name == to_string(d)) return d;
  }
  return std::nullopt;
}

std::string_view to_string(Dither dither) {
  switch (dither) {
    case Dither::atkinson:
      return "atkinson";
    case Dither::floyd_steinberg:
      return "floyd-steinberg";
    case Dither::ordered:
      return "ordered";
    case Dither::threshold:
      return "threshold";
  }
  return "?";
}

std::vector<uint8_t> dither(std::span<float> linear, int width, int height, Dither method) {
  std::vector<uint8_t> out(std::size_t(width) * std::size_t(height));
  if (out.empty() || linear.size() < out.size()) return out;
  linear = linear.first(out.size());
  switch (method) {
    case Dither::atkinson:
      atkinson(linear, width, height, out);
      break;
    case Dither::floyd_steinberg:
      floyd_steinberg(linear, width, height, out);
      break;
    case Dither::ordered:
      ordered(linear, width, height, out);
      break;
    case Dither::threshold:
      threshold(linear, out);
      break;
  }
  return out;
}

}  // namespace image
