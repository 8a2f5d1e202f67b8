#include "converter/charset.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>

#include "converter/render/glyph_shapes.h"

namespace converter {

namespace {

constexpr char32_t k_byte_order_mark = 0xFEFF;
constexpr char32_t k_tab_code = 9;
constexpr std::size_t k_tab_stop = 8;

constexpr uint64_t k_high_bits = 0x8080808080808080;
constexpr uint64_t k_low_bits = 0x0101010101010101;

// Whether a word of eight bytes holds a byte of 128 or more or a tab.
bool high_or_tab(uint64_t word) {
  const uint64_t tabs = word ^ (k_low_bits * k_tab_code);
  return ((word | ((tabs - k_low_bits) & ~tabs)) & k_high_bits) != 0;
}

// The index of the first byte of 128 or more from `from` on, or the size.
std::size_t next_high_byte(std::span<const uint8_t> bytes, std::size_t from) {
  std::size_t i = from;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, 8);
    if ((word & k_high_bits) != 0) break;
  }
  while (i < bytes.size() && bytes[i] < 0x80) ++i;
  return i;
}

// Whether characters of the Basic Multilingual Plane are drawn as "?",
// found out a page of 256 at a time when one is first met (by any thread).
class UnknownPages {
 public:
  bool unknown(char32_t code) {
    if (code > 0xFFFF) return render::drawn_as_unknown(code);
    const std::size_t page = code >> 8;
    if (!ready_[page].load(std::memory_order_acquire)) fill(page);
    return (bits_[page][(code & 0xFF) / 64] >> (code % 64)) & 1;
  }

 private:
  void fill(std::size_t page) {
    const std::lock_guard lock(mutex_);
    if (ready_[page].load(std::memory_order_relaxed)) return;
    for (char32_t c = 0; c < 256; ++c) {
      if (render::drawn_as_unknown(static_cast<char32_t>(page << 8) | c))
        bits_[page][c / 64] |= uint64_t{1} << (c % 64);
    }
    ready_[page].store(true, std::memory_order_release);
  }

  std::mutex mutex_;
  std::array<std::atomic<bool>, 256> ready_{};
  std::array<std::array<uint64_t, 4>, 256> bits_{};
};

UnknownPages& unknown_pages() {
  static UnknownPages pages;
  return pages;
}

std::u32string decode_utf8_text(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const platform::Utf8Char c = platform::next_utf8(bytes);
    if (c.code_point != k_byte_order_mark) text += c.code_point;
    bytes.remove_prefix(c.length);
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
  if (charset == Charset::utf8) return decode_utf8_text(bytes);
  std::u32string text;
  text.reserve(bytes.size());
  for (char ch : bytes) {
    const auto byte = static_cast<uint8_t>(ch);
    text += byte < 128 ? char32_t{byte} : platform::cp437_to_unicode(byte);
  }
  return text;
}

uint64_t text_columns(std::string_view text, Charset charset) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const std::size_t size = text.size();
  uint64_t columns = 0;
  std::size_t i = 0;
  while (i < size) {
    const uint8_t byte = bytes[i];
    if (byte == k_tab_code) {
      columns += k_tab_stop - columns % k_tab_stop;
      ++i;
    } else if (byte < 0x80) {
      ++columns;
      ++i;
      // Plain ASCII, a word at a time.
      for (; i + 8 <= size; i += 8, columns += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        if (high_or_tab(word)) break;
      }
    } else if (charset != Charset::utf8) {
      ++columns;
      ++i;
    } else if (byte >= 0xE1 && byte != 0xED && byte <= 0xEF && i + 2 < size &&
               (bytes[i + 1] & 0xC0) == 0x80 && (bytes[i + 2] & 0xC0) == 0x80) {
      // The characters of three bytes that need no other test (the block
      // elements, box drawing, Braille): a byte order mark is no column.
      columns += !(byte == 0xEF && bytes[i + 1] == 0xBB && bytes[i + 2] == 0xBF);
      i += 3;
    } else {
      const platform::Utf8Char c = platform::next_utf8(text.substr(i));
      if (c.code_point != k_byte_order_mark) ++columns;
      i += c.length;
    }
  }
  return columns;
}

std::u32string decode_columns(std::string_view bytes, Charset charset, std::size_t columns,
                              bool& complete) {
  std::u32string text;
  std::size_t i = 0;
  while (i < bytes.size() && text.size() <= columns) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    char32_t code = byte;
    std::size_t used = 1;
    if (byte >= 0x80 && charset == Charset::utf8) {
      const platform::Utf8Char c = platform::next_utf8(bytes.substr(i));
      code = c.code_point;
      used = c.length;
    } else if (byte >= 0x80) {
      code = platform::cp437_to_unicode(byte);
    }
    i += used;
    if (code == k_byte_order_mark) continue;
    if (code != k_tab_code) {
      text += code;
      continue;
    }
    do {
      text += U' ';
    } while (text.size() % k_tab_stop != 0);
  }
  complete = i == bytes.size();
  return text;
}

void UnknownCounter::feed(std::span<const uint8_t> bytes) {
  UnknownPages& pages = unknown_pages();
  if (charset_ == Charset::cp437) {
    for (std::size_t i = next_high_byte(bytes, 0); i < bytes.size();
         i = next_high_byte(bytes, i + 1)) {
      if (pages.unknown(platform::cp437_to_unicode(bytes[i]))) ++count_;
    }
    return;
  }
  const auto count = [&](char32_t code) {
    if (code != k_byte_order_mark && pages.unknown(code)) ++count_;
  };
  // ASCII is never drawn as "?" and ends any character begun before it:
  // only the runs of other bytes are decoded.
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t start = next_high_byte(bytes, i);
    if (start > i) utf8_.finish(count);
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] >= 0x80) ++end;
    utf8_.feed(std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, end - start),
               count);
    i = end;
  }
}

uint64_t UnknownCounter::finish() {
  utf8_.finish([&](char32_t code) {
    if (unknown_pages().unknown(code)) ++count_;
  });
  return count_;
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
    do {
      expanded += U' ';
    } while (expanded.size() % k_tab_stop != 0);
  }
  text = std::move(expanded);
}

}  // namespace converter
