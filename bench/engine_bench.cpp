// The display engine's costs, each against a memcpy of the same amount of
// output measured in the same run: drawing a screen in every mode and both
// orientations (against 16,000 bytes), unpacking a typical picture (against
// its 51,840 unpacked bytes), building the landscape view and smoothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/display/context.h"
#include "engine/display/engine.h"
#include "engine/display/layout.h"
#include "engine/display/transforms.h"
#include "engine/display/unpack.h"

namespace {

using namespace engine::layout;
using Bytes = std::vector<uint8_t>;

// A typical picture in ink (1 = black), as the converter makes them from
// printer art: 120 text lines of 144 characters, each character 4 pixels
// wide and 3 pixel rows high, each pixel row written twice. The art is a
// shaded ball on blank paper with a caption of letter-like shapes.
Bytes typical_ink() {
  Bytes ink(k_bitmap_bytes, 0);
  for (int line = 0; line < 120; ++line)
    for (int column = 0; column < 144; ++column) {
      const double dx = (column - 72) / 2.0, dy = line - 55.0;  // characters are tall
      const double d = std::sqrt(dx * dx + dy * dy) / 45.0;
      int darkness = d < 1 ? static_cast<int>(9 * (0.2 + 0.8 * (1 - d)) * ((dx + dy) / 90 + 1)) : 0;
      if (line >= 106 && line < 112 && column >= 20 && column < 124 && (column * 7 + line) % 6)
        darkness = 3 + (column * 5 + line * 3) % 7;  // the caption's letters
      darkness = std::clamp(darkness, 0, 9);
      for (int r = 0; r < 3; ++r) {
        // A 4-pixel pattern with about darkness * 12 / 9 of the cell's 12 pixels set.
        const int set = (darkness * 12 / 9 + r) / 3;
        const uint8_t pattern = static_cast<uint8_t>((0xF0 >> set) & 0x0F) ^ (r == 1 ? 0x09 : 0);
        const uint8_t nibble = darkness == 0 ? 0 : static_cast<uint8_t>(~pattern & 0x0F);
        for (int twice = 0; twice < 2; ++twice) {
          uint8_t& byte = ink[(line * 6 + r * 2 + twice) * 72 + column / 2];
          byte |= column % 2 == 0 ? static_cast<uint8_t>(nibble << 4) : nibble;
        }
      }
    }
  return ink;
}

// Line art with many short runs: circle outlines, a dithered ramp and
// speckle, for comparison.
Bytes line_art_ink() {
  static const int k_bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  Bytes ink(k_bitmap_bytes, 0);
  auto set = [&](int x, int y) { ink[y * 72 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 576; ++x) {
      const double d = std::hypot(x - 288.0, y - 250.0);
      if (std::fmod(d, 40.0) < 2.0 && d < 240) set(x, y);
      if (y >= 480 && y < 600 && k_bayer[y % 4][x % 4] < x * 16 / 576) set(x, y);
      if (y >= 620 && y < 700 && x >= 40 && x < 536 && (x * 7 + y * 13) % 11 < 3 && y % 10 < 7)
        set(x, y);
    }
  return ink;
}

Bytes pack_rows(const Bytes& ink) {
  Bytes out;
  for (std::size_t r = 0; r < ink.size(); r += 72) {
    std::size_t i = r;
    const std::size_t end = r + 72;
    while (i < end) {
      std::size_t same = 1;
      while (i + same < end && ink[i + same] == ink[i]) ++same;
      if (same >= 3) {
        out.push_back(static_cast<uint8_t>(257 - same));
        out.push_back(ink[i]);
        i += same;
        continue;
      }
      std::size_t stop = i;
      while (stop < end) {
        std::size_t run = 1;
        while (stop + run < end && ink[stop + run] == ink[stop]) ++run;
        if (run >= 3) break;
        stop += run;
      }
      out.push_back(static_cast<uint8_t>(stop - i - 1));
      out.insert(out.end(), ink.begin() + i, ink.begin() + stop);
      i = stop;
    }
  }
  return out;
}

// A picture file with a MacBinary header, as the converter writes it.
Bytes picture_file(const Bytes& ink) {
  const Bytes data = pack_rows(ink);
  Bytes file(640, 0);
  file[1] = 8;
  const std::size_t fork = 512 + data.size();
  file[85] = static_cast<uint8_t>(fork >> 8);
  file[86] = static_cast<uint8_t>(fork);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

struct Rig {
  std::unique_ptr<engine::Buffer> file = std::make_unique<engine::Buffer>();
  std::unique_ptr<engine::Buffer> bitmap = std::make_unique<engine::Buffer>();
  std::unique_ptr<std::array<uint8_t, platform::k_video_bytes>> video =
      std::make_unique<std::array<uint8_t, platform::k_video_bytes>>();
  uint16_t length = 0;

  explicit Rig(const Bytes& ink = typical_ink()) {
    const Bytes bytes = picture_file(ink);
    std::memcpy(file->data(), bytes.data(), bytes.size());
    length = static_cast<uint16_t>(bytes.size());
    (*bitmap)[k_request] = k_request_first_load;
    write_u16(*bitmap, k_file_length, length);
    call();
  }
  void call() { engine::engine_call(*file, *bitmap, *video); }
  void key(uint8_t value) {
    (*bitmap)[k_request] = k_request_command;
    (*bitmap)[k_key_kind] = 1;
    (*bitmap)[k_key_value] = value;
    call();
  }
  engine::Context context() { return engine::Context{*file, *bitmap, *video}; }
};

void BM_memcpy_visible_screen(benchmark::State& state) {
  std::vector<uint8_t> from(16000, 0x5A), to(16000);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 16000);
}
BENCHMARK(BM_memcpy_visible_screen);

// Redraws ("D") in one mode; range(0) is the mode, range(1) 1 for the
// landscape view.
void BM_draw(benchmark::State& state) {
  Rig rig;
  if (state.range(1) == 1) rig.key('L');
  engine::Buffer& bb = *rig.bitmap;
  write_u16(bb, k_view + k_field_top_row, 1);  // a full screen in the half modes too
  bb[k_view + k_field_mode] = static_cast<uint8_t>(state.range(0));
  bb[k_view + k_field_level] = 2;
  bb[k_view + k_field_left_offset] = static_cast<uint8_t>(state.range(2));
  for (auto _ : state) {
    rig.key('D');
    benchmark::DoNotOptimize(rig.video->data());
    benchmark::ClobberMemory();
  }
  if (bb[k_status] != 0) state.SkipWithError("not drawn");
  state.SetBytesProcessed(state.iterations() * 16000);
}
BENCHMARK(BM_draw)
    ->ArgNames({"mode", "landscape", "left"})
    ->ArgsProduct({{k_mode_normal, k_mode_half_vertical, k_mode_original_wide, k_mode_enhanced_wide,
                    k_mode_smart, k_mode_colour},
                   {0, 1},
                   {0, 10}});

void BM_memcpy_unpacked_picture(benchmark::State& state) {
  std::vector<uint8_t> from(k_bitmap_bytes, 0x5A), to(k_bitmap_bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * k_bitmap_bytes);
}
BENCHMARK(BM_memcpy_unpacked_picture);

void unpack(benchmark::State& state, const Bytes& ink) {
  Rig rig(ink);
  const uint16_t data_end = engine::find_data_bounds(*rig.file, rig.length);
  for (auto _ : state) {
    engine::unpack_picture(*rig.file, data_end, rig.length, *rig.bitmap);
    benchmark::ClobberMemory();
  }
  int runs = 0;
  for (std::size_t p = 640; p < rig.length; ++runs) {
    const uint8_t header = (*rig.file)[p];
    p += header <= 127 ? header + 2u : 2u;
  }
  state.counters["packed_bytes"] = rig.length;
  state.counters["runs"] = runs;
  state.SetBytesProcessed(state.iterations() * k_bitmap_bytes);
}

void BM_unpack_typical_picture(benchmark::State& state) {
  unpack(state, typical_ink());
}
BENCHMARK(BM_unpack_typical_picture);

void BM_unpack_line_art(benchmark::State& state) {
  unpack(state, line_art_ink());
}
BENCHMARK(BM_unpack_line_art);

void BM_build_landscape(benchmark::State& state) {
  Rig rig;
  engine::Context context = rig.context();
  for (auto _ : state) {
    engine::build_landscape(context);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_build_landscape)->Unit(benchmark::kMicrosecond);

void BM_smooth_picture(benchmark::State& state) {
  Rig rig;
  engine::Context context = rig.context();
  for (auto _ : state) {
    engine::smooth_picture(context);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_smooth_picture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
