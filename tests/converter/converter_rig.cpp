/*
 * Sets up what the converter tests run on and reads back what they produce. The constructor builds
 * platform, state and shape table in that order; afterwards a test draws on the screen through the
 * platform and compares pixels, or hands assembled bytes to the row decoder. The decoder reports
 * bad data as a test failure and returns the rows it has so far when the data ends between runs.
 */
#include "tests/converter/converter_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "converter/render/shape_table.h"
#include "engine/backends/backend_factory.h"

namespace converter::testing {

Rig::Rig(std::vector<platform::ScriptItem> script) {
  platform::Options options;
  options.display = platform::DisplayKind::headless;
  // Has to be decided here, because the script is moved into the platform below.
  if (!script.empty()) options.keys = "scripted";
  options.mounts.push_back({'C', dir.path().string()});
  pf = std::make_unique<platform::Platform>(options, platform::make_headless_backend(),
                                            std::move(script));
  // The state is built over the platform, so the platform must come first; members are destroyed
  // in reverse, the state before it.
  st = std::make_unique<ConversionState>(*pf);
  render::build_shape_table();
}

void Rig::white_screen() {
  pf->video().set_two_colour_mode();
  pf->video().fill_rectangle(0, 0, 639, 199, 1);
}

PixelSet Rig::black_pixels() const {
  PixelSet black;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (pf->video().pixel(x, y) == 0) black.insert({x, y});
    }
  }
  return black;
}

std::filesystem::path Rig::write_file(const std::string& name, const std::string& bytes) const {
  const auto path = dir.path() / name;
  // The unnamed stream closes at the end of this statement, so the bytes are written out before
  // the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::vector<uint8_t> decode_rows(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> rows;
  std::size_t p = 640;
  for (int row = 0; row < 720; ++row) {
    std::size_t filled = 0;
    while (filled < 72) {
      if (p >= file.size()) {
        ADD_FAILURE() << "data ends in row " << row;
        return rows;
      }
      const int header = file[p++];
      if (header < 128) {
        for (int i = 0; i <= header; ++i) rows.push_back(file.at(p++));
        filled += static_cast<std::size_t>(header) + 1;
      } else {
        // A header from 128 up repeats the next byte: 185 gives 257 - 185 = 72, a whole row.
        const int count = 257 - header;
        rows.insert(rows.end(), static_cast<std::size_t>(count), file.at(p++));
        filled += static_cast<std::size_t>(count);
      }
    }
    if (filled != 72) ADD_FAILURE() << "a run crosses the end of row " << row;
  }
  EXPECT_EQ(p, file.size()) << "bytes after row 720";
  return rows;
}

std::vector<uint8_t> read_host_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string bytes_of(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

}  // namespace converter::testing
