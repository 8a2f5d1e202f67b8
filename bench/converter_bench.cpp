// Converting a printer-art file of 120 lines of 132 columns in process:
// reader, renderer and writer, in each sizing; and a file of about 60 MB,
// from memory and from the host.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "converter/conversion.h"
#include "converter/conversion_state.h"
#include "converter/render/shape_table.h"
#include "engine/backends/backend_factory.h"
#include "engine/host/host_files.h"
#include "engine/platform/platform.h"

namespace {

// A deterministic printer-art page: shaded bands of varied characters.
std::shared_ptr<const std::vector<uint8_t>> printer_art(int lines, int columns) {
  static const std::string shades = " .:-=+*#%@MWAVY/\\|()";
  std::string text;
  uint32_t seed = 12345;
  for (int y = 0; y < lines; ++y) {
    for (int x = 0; x < columns; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int band = (x + y) % static_cast<int>(shades.size());
      text += shades[(band + (seed >> 28)) % shades.size()];
    }
    text += "\r\n";
  }
  return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

platform::Options headless_options() {
  platform::Options options;
  options.display = platform::DisplayKind::headless;
  return options;
}

// A converter on a headless platform, its shape table built.
struct Converter {
  platform::Platform platform{headless_options(), platform::make_headless_backend(), {}};
  std::unique_ptr<converter::ConversionState> state =
      std::make_unique<converter::ConversionState>(platform);
  Converter() { converter::render::build_shape_table(); }
};

void convert_page(benchmark::State& state, converter::Sizing sizing) {
  Converter converter;
  converter::ConversionState* const st = converter.state.get();
  st->sizing = sizing;
  st->contrast = 1;
  const auto art = printer_art(120, 132);
  for (auto _ : state) {
    auto done = converter::convert_bytes(*st, art, "ART.TXT");
    benchmark::DoNotOptimize(done.ok());
    benchmark::DoNotOptimize(st->write_pos);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(art->size()));
}

void BM_ConvertNormal(benchmark::State& state) {
  convert_page(state, converter::Sizing::normal);
}
void BM_ConvertSqueezed(benchmark::State& state) {
  convert_page(state, converter::Sizing::squeezed);
}

// A file of about 60 MB of such lines, held in memory: the reader's passes
// over all of it (the measuring pass reads to the end; the drawing pass
// stops after the lines that fit), without reading the host file.
void BM_ConvertLargeFile(benchmark::State& state) {
  Converter converter;
  converter::ConversionState* const st = converter.state.get();
  const auto page = printer_art(500, 132);
  auto big = std::make_shared<std::vector<uint8_t>>();
  while (big->size() < 60u * 1024 * 1024) big->insert(big->end(), page->begin(), page->end());
  const std::shared_ptr<const std::vector<uint8_t>> art = big;
  for (auto _ : state) {
    auto done = converter::convert_bytes(*st, art, "ART.TXT");
    benchmark::DoNotOptimize(done.ok());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(art->size()));
}
BENCHMARK(BM_ConvertLargeFile)->Unit(benchmark::kMillisecond);

// The same file read from the host in pieces, as `vorn --convert` reads it
// (from the page cache after the first run).
void BM_ConvertLargeHostFile(benchmark::State& state) {
  Converter converter;
  converter::ConversionState* const st = converter.state.get();
  const auto page = printer_art(500, 132);
  const auto path = std::filesystem::temp_directory_path() /
                    ("converter_bench_" + std::to_string(::getpid()) + ".txt");
  std::size_t size = 0;
  {
    std::ofstream out(path, std::ios::binary);
    for (; size < 60u * 1024 * 1024; size += page->size())
      out.write(reinterpret_cast<const char*>(page->data()),
                static_cast<std::streamsize>(page->size()));
  }
  auto file = host::FileReader::open(path.string());
  if (!file) {
    state.SkipWithError("cannot open the file");
    return;
  }
  for (auto _ : state) {
    auto done = converter::convert_file(*st, *file, "ART.TXT");
    benchmark::DoNotOptimize(done.ok());
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_ConvertLargeHostFile)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ConvertNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertSqueezed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
