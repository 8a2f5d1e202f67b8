// The window's scaling: a whole 640 x 200 frame drawn into a picture of
// scale 1 to 4 (640 x 480 to 2560 x 1920) in each scaling, against a memcpy
// of the same amount of output measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/backends/window/scaler.h"

namespace {

using platform::Scaling;
using platform::sdl::Frame;
using platform::sdl::PictureRect;
using platform::sdl::Scaler;

// A text screen in the CGA colours: cells of glyph-like strokes over
// coloured backgrounds, the way the programs' screens look.
Frame text_frame() {
  static constexpr uint32_t colours[] = {0xFF000000, 0xFF0000AA, 0xFF00AAAA, 0xFFAAAAAA,
                                         0xFFFFFFFF, 0xFFFFFF55, 0xFFAA0000, 0xFF55FF55};
  Frame frame{640, 200, std::vector<uint32_t>(640 * 200)};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) {
      const int cell = (y / 8) * 80 + x / 8;
      const bool ink = ((x * 7 + y * 3 + cell) % 5) < 2 && (y % 8) < 7;
      frame.argb[static_cast<std::size_t>(y) * 640 + x] = colours[(cell + (ink ? 3 : 0)) % 8];
    }
  return frame;
}

void scale_frame(benchmark::State& state, Scaling scaling) {
  const int scale = static_cast<int>(state.range(0));
  const Frame frame = text_frame();
  Scaling used = scaling;
  const PictureRect rect = platform::sdl::scaled_rect(used, 640, 200, 640 * scale, 480 * scale);
  Scaler scaler;
  scaler.prepare(used, 640, 200, rect);
  std::vector<uint32_t> out(static_cast<std::size_t>(rect.width) * rect.height);
  for (auto _ : state) {
    scaler.draw(frame, rect, out.data(), static_cast<std::size_t>(rect.width));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.size() * 4);
}

void BM_ScaleSharp(benchmark::State& state) {
  scale_frame(state, Scaling::sharp);
}
void BM_ScaleInteger(benchmark::State& state) {
  scale_frame(state, Scaling::integer);
}
void BM_ScaleNearest(benchmark::State& state) {
  scale_frame(state, Scaling::nearest);
}
BENCHMARK(BM_ScaleSharp)->Arg(1)->Arg(2)->Arg(4);
BENCHMARK(BM_ScaleInteger)->Arg(1)->Arg(2)->Arg(4);
BENCHMARK(BM_ScaleNearest)->Arg(1)->Arg(2)->Arg(4);

// The floor: copying a picture of scale 4.
void BM_MemcpyScale4Picture(benchmark::State& state) {
  const std::vector<uint32_t> from(2560 * 1920, 0x00AAAAAA);
  std::vector<uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * from.size() * 4);
}
BENCHMARK(BM_MemcpyScale4Picture);

}  // namespace

BENCHMARK_MAIN();
