// Printer-art files through the converter's reader, renderer and picture
// writer, as `vorn --convert` runs them. Every picture is a valid file: the
// header's type, creator and data length, and 720 PackBits rows of exactly
// 72 bytes each, with nothing after the last.
//
// Input: byte 0 picks the options (bit 0: squeezed sizing, the rest modulo
// 5: the contrast), the rest is the printer-art file.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "converter/batch.h"
#include "converter/conversion.h"
#include "converter/picture_writer.h"
#include "converter/render/shape_table.h"
#include "engine/backends/backend_factory.h"
#include "engine/platform/platform.h"
#include "fuzz_check.h"
#include "fuzz_converter.h"

namespace {

using fuzz::Converter;

// The options as the batch mode takes them from its command line.
converter::BatchRequest request_for(uint8_t choice) {
  std::vector<platform::ProgramOption> options = {
      {converter::k_convert_option, ""},
      {"sizing", (choice & 1) ? "squeezed" : "normal"},
      {"contrast", std::to_string((choice >> 1) % 5)},
  };
  auto request = converter::parse_batch(options, {"IN", "OUT"});
  FUZZ_CHECK(request.ok());
  return *request;
}

void check_picture(std::span<const uint8_t> file) {
  using namespace converter;
  FUZZ_CHECK(file.size() >= k_picture_data_offset);
  FUZZ_CHECK(file[0] == 0);
  FUZZ_CHECK(file[k_name_length_offset] >= 1 && file[k_name_length_offset] <= k_name_max);
  FUZZ_CHECK(std::memcmp(file.data() + k_file_type_offset, "PNTGPANT", 8) == 0);
  FUZZ_CHECK(file[k_finder_flags_offset] == 1);
  const std::size_t data_length = file.size() - k_header_bytes;
  FUZZ_CHECK(file[k_data_length_high_offset] == ((data_length >> 8) & 0xFF));
  FUZZ_CHECK(file[k_data_length_low_offset] == (data_length & 0xFF));
  std::size_t p = k_picture_data_offset;
  for (int row = 0; row < k_picture_rows; ++row) {
    int filled = 0;
    while (filled < 72) {
      FUZZ_CHECK(p < file.size());
      const int header = file[p++];
      FUZZ_CHECK(header != 128);
      const int count = header < 128 ? header + 1 : 257 - header;
      const std::size_t bytes = header < 128 ? static_cast<std::size_t>(count) : 1;
      FUZZ_CHECK(p + bytes <= file.size());
      p += bytes;
      filled += count;
    }
    FUZZ_CHECK(filled == 72);
  }
  FUZZ_CHECK(p == file.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static auto* c = new Converter;
  if (size < 1) return 0;
  const converter::BatchRequest request = request_for(data[0]);
  c->st->sizing = request.sizing;
  c->st->contrast = request.contrast;
  auto art = std::make_shared<const std::vector<uint8_t>>(data + 1, data + size);
  const auto converted = converter::convert_bytes(*c->st, art, "FUZZ.TXT");
  FUZZ_CHECK(converted.ok());
  check_picture(converter::picture_bytes(*c->st));
  return 0;
}
