/*
 * Turns the bytes of a text into Unicode characters, as UTF-8 or through the code page 437 table,
 * and replaces tabs by spaces. charset_named maps an option's value to the Charset that
 * decode_text then takes; expand_tabs works on text already decoded, because it counts characters
 * and not bytes.
 */
#include "converter/charset.h"

#include <cctype>

#include "engine/platform/cp437.h"

namespace converter {

namespace {

constexpr char32_t k_replacement = 0xFFFD;
constexpr char32_t k_byte_order_mark = 0xFEFF;
constexpr char32_t k_tab_code = 9;
constexpr std::size_t k_tab_stop = 8;

std::u32string decode_utf8_text(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t code = 0;
    std::size_t used = platform::decode_utf8(bytes, code);
    // A length of 0 means no character could be decoded. One byte is replaced and skipped, so the
    // loop moves on and ends.
    if (used == 0) {
      code = k_replacement;
      used = 1;
    }
    if (code != k_byte_order_mark) text += code;
    bytes.remove_prefix(used);
  }
  return text;
}

}  // namespace

std::string_view to_string(Charset charset) {
  switch (charset) {
    case Charset::bytes:
      return "bytes";
    case Charset::utf8:
      return "utf-8";
    case Charset::cp437:
      return "cp437";
  }
  return "?";
}

std::optional<Charset> charset_named(std::string_view name) {
  std::string lower(name);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lower == "utf-8" || lower == "utf8") return Charset::utf8;
  if (lower == "cp437") return Charset::cp437;
  return std::nullopt;
}

std::u32string decode_text(std::string_view bytes, Charset charset) {
  // Any other charset, Charset::bytes included, goes through the code page 437 path below.
  if (charset == Charset::utf8) return decode_utf8_text(bytes);
  std::u32string text;
  text.reserve(bytes.size());
  for (char ch : bytes) {
    const auto byte = static_cast<uint8_t>(ch);
    text += byte < 128 ? char32_t{byte} : platform::cp437_to_unicode(byte);
  }
  return text;
}

void expand_tabs(std::u32string& text) {
  if (text.find(k_tab_code) == std::u32string::npos) return;
  std::u32string expanded;
  expanded.reserve(text.size() + k_tab_stop);
  for (char32_t code : text) {
    if (code != k_tab_code) {
      expanded += code;
      continue;
    }
    // Adds at least one space: a tab after 3 characters fills up to 8, one after 8 up to 16.
    // Columns count from the start of the text.
    do {
      expanded += U' ';
    } while (expanded.size() % k_tab_stop != 0);
  }
  text = std::move(expanded);
}

}  // namespace converter
