// A headless converter for the tests: a platform with C: mounted on a fresh
// temporary folder, the converter state over it, and helpers that look at
// the two-colour screen and decode assembled pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "converter/conversion_state.h"
#include "engine/platform/platform.h"
#include "support/process.h"

namespace converter::testing {

using Pixel = std::pair<int, int>;  // x, y
using PixelSet = std::set<Pixel>;

using TempDir = test_support::TempDir;

struct Rig {
  // script: keys for the platform (for example a delayed F9).
  explicit Rig(std::vector<platform::ScriptItem> script = {});

  TempDir dir;
  std::unique_ptr<platform::Platform> pf;
  std::unique_ptr<ConversionState> st;

  // The two-colour screen, filled white.
  void white_screen();
  // The black pixels of the two-colour screen.
  PixelSet black_pixels() const;
  // Writes a file into the mounted folder; returns its host path.
  std::filesystem::path write_file(const std::string& name, const std::string& bytes) const;
};

// Decodes the packed rows of an assembled picture (from offset 640) into 720
// rows of 72 bytes, a set bit black; fails the test on malformed data.
std::vector<uint8_t> decode_rows(const std::vector<uint8_t>& file);

std::vector<uint8_t> read_host_file(const std::filesystem::path& path);

std::string bytes_of(const std::vector<uint8_t>& bytes);

// One piece of a line as the reader hands it out, and how it ended.
struct Segment {
  std::string text;
  int end;
  bool operator==(const Segment&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Segment& s) {
  return os << "{\"" << s.text << "\" (" << s.text.size() << " bytes), end " << s.end << "}";
}

}  // namespace converter::testing
