// Writes the sample pictures that ship in data/samples: picture files of
// 576 x 720 pixels as the converter writes them (a 128-byte header, a blank
// 512-byte paint header, 720 rows packed one by one).
//
// Usage: sample_pictures OUTPUT_FOLDER
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int k_width = 576;
constexpr int k_height = 720;
constexpr int k_row_bytes = k_width / 8;
constexpr int k_header_bytes = 128;
constexpr int k_paint_header_bytes = 512;

// Ink at (x, y): true is black.
using Ink = std::function<bool(int x, int y)>;

// Packs one row: repeat runs of 3 to 72 copies, literal runs of the rest.
void pack_row(const std::vector<uint8_t>& row, std::vector<uint8_t>& out) {
  std::size_t i = 0;
  std::vector<uint8_t> literal;
  auto flush_literal = [&] {
    if (literal.empty()) return;
    out.push_back(static_cast<uint8_t>(literal.size() - 1));
    out.insert(out.end(), literal.begin(), literal.end());
    literal.clear();
  };
  while (i < row.size()) {
    std::size_t run = 1;
    while (i + run < row.size() && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      flush_literal();
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(row[i]);
      i += run;
    } else {
      literal.push_back(row[i]);
      ++i;
    }
  }
  flush_literal();
}

std::vector<uint8_t> picture_file(const std::string& name, const Ink& ink) {
  std::vector<uint8_t> data(k_paint_header_bytes, 0);
  for (int y = 0; y < k_height; ++y) {
    std::vector<uint8_t> row(k_row_bytes, 0);
    for (int x = 0; x < k_width; ++x) {
      if (ink(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    pack_row(row, data);
  }
  std::vector<uint8_t> file(k_header_bytes, 0);
  file[1] = static_cast<uint8_t>(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) file[2 + i] = static_cast<uint8_t>(name[i]);
  const std::string type_and_creator = "PNTGPANT";
  for (std::size_t i = 0; i < type_and_creator.size(); ++i) {
    file[65 + i] = static_cast<uint8_t>(type_and_creator[i]);
  }
  file[73] = 1;
  file[85] = static_cast<uint8_t>(data.size() >> 8);
  file[86] = static_cast<uint8_t>(data.size() & 0xFF);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// A 4 x 4 ordered dither: true when a grey of level (0 white to 16 black)
// inks the pixel.
bool dither(int level, int x, int y) {
  static const int k_matrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return k_matrix[y % 4][x % 4] < level;
}

bool frame(int x, int y) {
  return x < 8 || y < 8 || x >= k_width - 8 || y >= k_height - 8;
}

// Whole-number square root, so that the pictures come out the same with
// every compiler and library.
int isqrt(int n) {
  int r = 0;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// Concentric rings of growing width around the centre.
bool rings(int x, int y) {
  const int dx = x - k_width / 2;
  const int dy = y - k_height / 2;
  const int r = isqrt(dx * dx + dy * dy);
  return frame(x, y) || isqrt(9 * r) % 2 == 0;
}

// Sixteen bands of grey, light to dark, with a solid triangle in the top
// left corner that shows which way the picture is turned.
bool greys(int x, int y) {
  if (x + y < 160) return true;
  const int band = y * 16 / k_height;
  return frame(x, y) || dither(band + (x * 2 / k_width), x, y);
}

// Zigzag waves across the page, thicker towards the bottom.
bool waves(int x, int y) {
  const int phase = std::abs(x % 160 - 80) * 36 / 80;
  const int period = 36;
  const int thickness = 2 + y * 14 / k_height;
  return frame(x, y) || (y + phase) % period < thickness;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sample_pictures OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const struct {
    const char* name;
    Ink ink;
  } pictures[] = {{"RINGS.MAC", rings}, {"GREYS.MAC", greys}, {"WAVES.MAC", waves}};
  for (const auto& picture : pictures) {
    const std::string path = folder + "/" + picture.name;
    if (!write_file(path, picture_file(picture.name, picture.ink))) {
      std::fprintf(stderr, "sample_pictures: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
