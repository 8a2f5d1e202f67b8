// The converter's charset reading against a strict UTF-8 decoder of its own,
// written from the definitions rather than from the table of well-formed
// sequences: the shared decoder (each character, each maximal ill-formed
// subpart), the decoded text, the columns and "?" counts taken without
// decoding, the start of a line as far as the screen shows it, and the "?"
// count of a whole conversion's measuring pass.
//
// Input: byte 0 picks the charset (bit 0: code page 437, else UTF-8) and,
// with byte 1, how many columns a line is decoded to; the rest is the text.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "converter/charset.h"
#include "converter/conversion.h"
#include "converter/render/glyph_shapes.h"
#include "converter/render/shape_table.h"
#include "engine/backends/backend_factory.h"
#include "engine/platform/cp437.h"
#include "engine/platform/platform.h"
#include "fuzz_check.h"
#include "fuzz_converter.h"

namespace {

constexpr char32_t k_replacement = 0xFFFD;
constexpr char32_t k_byte_order_mark = 0xFEFF;

struct Unit {
  char32_t code_point;
  std::size_t length;
  bool valid;
  bool cut_short;
};

// The length a lead byte announces by its high bits, 0 when it announces
// none (a continuation byte, or five bits and more).
std::size_t announced_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// The code points a sequence of n bytes may encode: not fewer bytes would do
// (no overlong form), at most U+10FFFF.
char32_t least_for(std::size_t n) {
  return n == 1 ? 0 : n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
}
char32_t most_for(std::size_t n) {
  return n == 1 ? 0x7F : n == 2 ? 0x7FF : n == 3 ? 0xFFFF : 0x10FFFF;
}

// The value of `bytes` (a lead and continuation bytes) completed to n bytes
// with continuation bytes that all hold `fill`.
char32_t completed(std::string_view bytes, std::size_t n, uint8_t fill) {
  char32_t value = static_cast<uint8_t>(bytes[0]) & (0xFF >> (n + 1));
  if (n == 1) return static_cast<uint8_t>(bytes[0]);
  for (std::size_t i = 1; i < n; ++i) {
    const uint8_t b = i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : fill;
    value = (value << 6) | (b & 0x3F);
  }
  return value;
}

// Whether some well-formed sequence begins with `prefix`: its code points
// form one range, which must meet the allowed ones outside the surrogates.
bool starts_a_character(std::string_view prefix) {
  const std::size_t n = announced_length(static_cast<uint8_t>(prefix[0]));
  if (n == 0 || prefix.size() > n) return false;
  for (std::size_t i = 1; i < prefix.size(); ++i) {
    if ((static_cast<uint8_t>(prefix[i]) & 0xC0) != 0x80) return false;
  }
  const char32_t low = std::max(completed(prefix, n, 0x80), least_for(n));
  const char32_t high = std::min(completed(prefix, n, 0xBF), most_for(n));
  if (low > high) return false;
  return !(low >= 0xD800 && high <= 0xDFFF);
}

Unit reference_unit(std::string_view text) {
  const std::size_t n = announced_length(static_cast<uint8_t>(text[0]));
  if (n != 0 && text.size() >= n && starts_a_character(text.substr(0, n)))
    return {completed(text, n, 0), n, true, false};
  // The longest start of a character, at least one byte.
  std::size_t k = 1;
  while (k < 4 && k < text.size() && starts_a_character(text.substr(0, k + 1))) ++k;
  const bool cut = k == text.size() && starts_a_character(text);
  return {k_replacement, k, false, cut};
}

std::u32string reference_text(std::string_view text, converter::Charset charset) {
  std::u32string out;
  if (charset == converter::Charset::cp437) {
    for (const char ch : text) {
      const auto byte = static_cast<uint8_t>(ch);
      out += byte < 128 ? char32_t{byte} : platform::cp437_to_unicode(byte);
    }
    return out;
  }
  while (!text.empty()) {
    const Unit u = reference_unit(text);
    if (u.code_point != k_byte_order_mark) out += u.code_point;
    text.remove_prefix(u.length);
  }
  return out;
}

using fuzz::Converter;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace converter;
  static auto* c = new Converter;
  if (size < 2) return 0;
  const Charset charset = (data[0] & 1) ? Charset::cp437 : Charset::utf8;
  const std::size_t columns = ((std::size_t{data[0]} >> 1) << 8 | data[1]) % 300;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  // The shared decoder, a unit at a time.
  for (std::string_view rest = text; !rest.empty();) {
    const platform::Utf8Char got = platform::next_utf8(rest);
    const Unit want = reference_unit(rest);
    FUZZ_CHECK(got.code_point == want.code_point);
    FUZZ_CHECK(got.length == want.length);
    FUZZ_CHECK(got.valid == want.valid);
    FUZZ_CHECK(got.cut_short == want.cut_short);
    rest.remove_prefix(got.length);
  }

  // The decoded text, and what is counted without decoding it.
  std::u32string decoded = reference_text(text, charset);
  FUZZ_CHECK(decode_text(text, charset) == decoded);
  const auto unknown = static_cast<uint64_t>(
      std::count_if(decoded.begin(), decoded.end(), render::drawn_as_unknown));
  expand_tabs(decoded);
  const TextCount count = count_text(text, charset);
  FUZZ_CHECK(count.columns == decoded.size());
  FUZZ_CHECK(count.unknown == unknown);

  bool complete = false;
  const std::u32string start = decode_columns(text, charset, columns, complete);
  FUZZ_CHECK(std::u32string_view(decoded).starts_with(start));
  FUZZ_CHECK(complete ? start == decoded : start.size() > columns);

  // The measuring pass counts the "?" of the whole file, whatever its lines.
  ConversionState& st = *c->st;
  st.charset = charset;
  st.input_bytes = std::make_shared<const std::vector<uint8_t>>(data + 2, data + size);
  st.input_path = "FUZZ.TXT";
  st.OPTN = Optn::conversion;
  const auto measured = measure_picture(st);
  FUZZ_CHECK(measured.ok());
  FUZZ_CHECK(st.picture_unknown_chars == unknown);
  st.input_bytes.reset();
  return 0;
}
