// The terminal's answers to the display's questions (device attributes,
// the kitty graphics query, the text area's pixel size), any bytes at all.
// Read at once, split in two at every byte boundary, or a byte at a time,
// they give the same answers; the protocol and the pixel size read from
// them agree with plain references (a regular expression); a cell size
// taken from them is plausible and the image bounded; and tmux's
// passthrough gives back what it wraps.
//
// Input: the bytes the terminal answers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "engine/backends/terminal/multiplexer.h"
#include "engine/backends/terminal/pixel_image.h"
#include "fuzz_check.h"

namespace {

using namespace platform::terminal;

std::optional<PixelSize> reference_text_area(const std::string& answers) {
  static const std::regex area("\x1b\\[4;([0-9]{1,5});([0-9]{1,5})t");
  for (auto match = std::sregex_iterator(answers.begin(), answers.end(), area);
       match != std::sregex_iterator(); ++match) {
    const int height = std::stoi((*match)[1].str());
    const int width = std::stoi((*match)[2].str());
    if (width > 0 && height > 0) return PixelSize{width, height};
  }
  return std::nullopt;
}

PixelProtocol reference_protocol(const std::string& answers) {
  if (answers.find("\x1b_Gi=31;OK") != std::string::npos) return PixelProtocol::kitty;
  // The first reply "ESC [ ? ... c"; Sixel when one of its fields is 4.
  static const std::regex attributes("\x1b\\[\\?([^c]*)c");
  std::smatch match;
  if (!std::regex_search(answers, match, attributes)) return PixelProtocol::none;
  static const std::regex sixel("(^|;)4(;|$)");
  return std::regex_search(match[1].str(), sixel) ? PixelProtocol::sixel : PixelProtocol::none;
}

AnswerReader read_in_pieces(std::string_view bytes, std::size_t cut, bool bytewise) {
  AnswerReader reader;
  if (bytewise) {
    for (const char c : bytes) reader.feed(std::string_view(&c, 1));
  } else {
    reader.feed(bytes.substr(0, cut));
    reader.feed(bytes.substr(cut));
  }
  return reader;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  AnswerReader whole;
  whole.feed(bytes);
  const std::string& answers = whole.answers();
  FUZZ_CHECK(answers.size() <= AnswerReader::k_most_kept);
  FUZZ_CHECK(bytes.starts_with(answers));
  FUZZ_CHECK(whole.whole() == pixel_query_answered(answers));
  if (whole.whole()) FUZZ_CHECK(answers.back() == 'c');
  for (std::size_t cut = 0; cut <= size; ++cut) {
    const AnswerReader pieces = read_in_pieces(bytes, cut, false);
    FUZZ_CHECK(pieces.answers() == answers && pieces.whole() == whole.whole());
  }
  const AnswerReader bytewise = read_in_pieces(bytes, 0, true);
  FUZZ_CHECK(bytewise.answers() == answers && bytewise.whole() == whole.whole());

  FUZZ_CHECK(protocol_from_answers(answers) == reference_protocol(answers));
  const std::optional<PixelSize> area = text_area_from_answers(answers);
  FUZZ_CHECK(area == reference_text_area(answers));
  if (area) {
    for (const auto& [columns, rows] : {std::pair{80, 25}, {1, 1}, {32767, 32767}}) {
      const auto cell = plausible_cell(area->width, area->height, columns, rows);
      if (!cell) continue;
      FUZZ_CHECK(cell->width >= 4 && cell->width <= 128 && cell->height >= 6 &&
                 cell->height <= 256);
      const PixelPlacement at = pixel_placement(columns, rows, cell->width, cell->height);
      FUZZ_CHECK(at.width >= 0 && at.width <= k_max_image_width);
      FUZZ_CHECK(at.height >= 0 && at.height <= k_max_image_height);
    }
  }
  FUZZ_CHECK(tmux_unwrap(tmux_passthrough(bytes)) == std::string(bytes));
  return 0;
}
