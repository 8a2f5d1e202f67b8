// The reader against a plain reference on random files: the text is cut into
// 128-byte blocks up front, each block prepared whole, and the segments found
// byte by byte. The files are rich in what the reader decides on: carriage
// returns and line feeds plain and with the high bit, CR/LF/CRLF mixes,
// end-of-file marks, NUL and other bytes of 128 or more, lines longer than a
// block, files ending with or without a line end, empty files. Every file is
// read from memory, from a DOS file and from a host file, in both kinds of
// line ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "converter/art_reader.h"
#include "tests/converter/converter_rig.h"

namespace converter {
namespace {

using testing::Segment;

struct Reference {
  std::vector<Segment> segments;
  uint64_t high_bytes = 0;  // bytes of 128 or more in the file
};

// The usable bytes of each block, prepared.
std::vector<std::string> reference_blocks(const std::string& file, bool high_bit) {
  const bool has_cr = std::any_of(file.begin(), file.end(), [&](char c) {
    const auto b = static_cast<uint8_t>(c);
    return b == k_cr || (high_bit && b == k_high_cr);
  });
  std::string text;
  for (const char c : file) {
    if (!has_cr && c == '\n') text += '\r';
    text += c;
  }
  std::vector<std::string> blocks;
  for (std::size_t at = 0; at < text.size(); at += k_block_bytes) {
    std::string block = text.substr(at, k_block_bytes);
    if (at + k_block_bytes >= text.size()) {
      const std::size_t pair = block.find("\x1a\x1a");
      const std::size_t last = block.rfind('\x1a');
      block.resize(pair != std::string::npos   ? pair
                   : last != std::string::npos ? last
                                               : block.size());
    }
    for (char& c : block) {
      const auto b = static_cast<uint8_t>(c);
      if (b == k_eof_mark) c = ' ';
      if (high_bit && b == k_high_cr) c = '\r';
      if (high_bit && b == k_high_lf) c = '\n';
    }
    blocks.push_back(block);
  }
  return blocks;
}

Reference reference_read(const std::string& file, bool high_bit) {
  Reference ref;
  for (const char c : file) ref.high_bytes += static_cast<uint8_t>(c) >> 7;
  const std::vector<std::string> blocks = reference_blocks(file, high_bit);
  std::size_t next = 0;  // blocks taken
  std::string block;
  std::size_t pos = 0;
  const auto take_block = [&] {
    if (next == blocks.size()) return false;
    block = blocks[next++];
    pos = 0;
    return true;
  };
  while (true) {
    std::string text;
    while (true) {
      if (pos >= block.size()) {
        if (!take_block()) {
          // A segment cut off by the end of the data ends a line when it has ink.
          if (text.find_first_not_of(' ') != std::string::npos) ref.segments.push_back({text, 10});
          return ref;
        }
        continue;
      }
      if (block[pos] == '\n') {
        ref.segments.push_back({"", 10});
        ++pos;
        break;
      }
      const std::size_t cr = block.find('\r', pos);
      if (cr == std::string::npos) {
        text += block.substr(pos);
        pos = block.size();
        if (next == blocks.size()) {
          ref.segments.push_back({text, 10});
          break;
        }
        continue;
      }
      text += block.substr(pos, cr - pos);
      pos = cr + 1;
      if (pos == block.size() && (!take_block() || block.empty())) {
        ref.segments.push_back({text, 10});
        pos = block.size();
        break;
      }
      const int end = static_cast<uint8_t>(block[pos]);
      if (end == '\n') ++pos;
      ref.segments.push_back({text, end});
      break;
    }
  }
}

// Lines of random lengths (some past a block or two) of text and the bytes
// that matter, ended by random line ends; sometimes no line end at the end.
std::string random_file(std::mt19937& random) {
  static const char* const k_ends[] = {"\r\n", "\r\n", "\r", "\n", "\x8d\x8a", "\x8d", "\n\r"};
  static const uint8_t k_odd[] = {0, 9, 26, 26, 138, 141, 200, 255, 13, 10, 128, 127};
  std::string file;
  const int style = static_cast<int>(random() % 4);  // CRLF, LF only, CR only, mixed
  const int lines = static_cast<int>(random() % 12);
  for (int i = 0; i < lines; ++i) {
    // Lengths near the block size often put a line end on a block's edge.
    static const std::size_t k_edges[] = {125, 126, 127, 128, 253, 254, 255};
    const std::size_t length = random() % 4 == 0   ? k_edges[random() % std::size(k_edges)]
                               : random() % 5 == 0 ? random() % 400
                                                   : random() % 140;
    for (std::size_t j = 0; j < length; ++j) {
      file += random() % 10 == 0 ? static_cast<char>(k_odd[random() % std::size(k_odd)])
                                 : static_cast<char>(" .:-=+*#%@MW"[random() % 12]);
    }
    if (i + 1 == lines && random() % 3 == 0) break;
    switch (style) {
      case 0:
        file += "\r\n";
        break;
      case 1:
        file += "\n";
        break;
      case 2:
        file += "\r";
        break;
      default:
        file += k_ends[random() % std::size(k_ends)];
    }
  }
  if (style == 1) std::replace(file.begin(), file.end(), '\r', '\n');
  // Sometimes a last carriage return as a block's last byte.
  if (random() % 8 == 0) file.append(127 - file.size() % 128, 'X').append(1, '\r');
  if (random() % 6 == 0) file.append(random() % 3 + 1, '\x1a');
  return file;
}

Reference read_all(ConversionState& st) {
  Reference out;
  EXPECT_TRUE(open_input(st).ok());
  for (read_segment(st); st.line_end != k_end_of_data; read_segment(st))
    out.segments.push_back({st.line_text, st.line_end});
  EXPECT_FALSE(st.reader.failed);
  out.high_bytes = st.reader.high_bytes;
  close_input(st);
  return out;
}

void expect_same(const Reference& got, const Reference& ref, const char* source) {
  EXPECT_EQ(got.segments, ref.segments) << source;
  EXPECT_EQ(got.high_bytes, ref.high_bytes) << source;
}

TEST(ArtReaderReference, RandomFilesGiveTheReferenceSegments) {
  testing::Rig rig;
  ConversionState& st = *rig.st;
  std::mt19937 random(1224);
  for (int round = 0; round < 1500; ++round) {
    const std::string file = random_file(random);
    SCOPED_TRACE(::testing::Message()
                 << "round " << round << ": " << ::testing::PrintToString(file));
    for (const Charset charset : {Charset::bytes, Charset::cp437}) {
      st.charset = charset;
      Reference ref = reference_read(file, charset == Charset::bytes);
      // In a charset nothing is folded, and high bytes are not counted.
      if (charset != Charset::bytes) ref.high_bytes = 0;
      st.input_bytes = std::make_shared<const std::vector<uint8_t>>(file.begin(), file.end());
      expect_same(read_all(st), ref, "in memory");
      st.input_bytes.reset();
      const auto path = rig.write_file("ART.TXT", file);
      st.input_path = "C:\\ART.TXT";
      expect_same(read_all(st), ref, "DOS file");
      auto host_file = host::FileReader::open(path.string());
      ASSERT_TRUE(host_file);
      st.input_file = *host_file;
      expect_same(read_all(st), ref, "host file");
      st.input_file.reset();
    }
  }
}

}  // namespace
}  // namespace converter
