#include "converter/charset.h"

#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "converter/render/glyph_shapes.h"
#include "engine/platform/cp437.h"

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

#if defined(__SSE2__)
// The masks of `lanes` pieces of 16 bytes: bit i for byte i.
template <int lanes>
struct Bytes {
  __m128i v[lanes];

  explicit Bytes(const uint8_t* bytes) {
    for (int l = 0; l < lanes; ++l)
      v[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * l));
  }
  // Whether all are ASCII but the tab, tested on the vectors together.
  bool plain() const {
    __m128i odd = _mm_setzero_si128();
    for (int l = 0; l < lanes; ++l)
      odd = _mm_or_si128(odd, _mm_or_si128(v[l], equal_to(v[l], k_tab_code)));
    return _mm_movemask_epi8(odd) == 0;
  }
  template <typename Test>
  uint64_t mask(Test test) const {
    uint64_t bits = 0;
    for (int l = 0; l < lanes; ++l)
      bits |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(test(v[l])))} << (16 * l);
    return bits;
  }
  // The bytes of 128 or more.
  uint64_t high() const {
    return mask([](__m128i b) { return b; });
  }
  uint64_t equal(uint8_t value) const {
    return mask([value](__m128i b) { return equal_to(b, value); });
  }
  uint64_t in_range(uint8_t first, uint8_t span) const {
    return mask([first, span](__m128i b) { return within(b, first, span); });
  }

  static __m128i equal_to(__m128i b, uint8_t value) {
    return _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(value)));
  }
  // The bytes from `first` to `first + span` (as unsigned bytes).
  static __m128i within(__m128i b, uint8_t first, uint8_t span) {
    const __m128i from = _mm_sub_epi8(b, _mm_set1_epi8(static_cast<char>(first)));
    return _mm_cmpeq_epi8(_mm_min_epu8(from, _mm_set1_epi8(static_cast<char>(span))), from);
  }
};

// The bits set in a mask (without a popcount instruction, which the
// baseline x86-64 lacks: the library call would cost more).
uint64_t bits_set(uint64_t mask) {
  mask -= (mask >> 1) & 0x5555555555555555;
  mask = (mask & 0x3333333333333333) + ((mask >> 2) & 0x3333333333333333);
  mask = (mask + (mask >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return (mask * 0x0101010101010101) >> 56;
}

// Counts 16 x lanes bytes of UTF-8 at once when they are ASCII but the tab
// and whole characters of three bytes whose lead needs no test of the second
// (E1 to EC and EE: the block elements, box drawing, Braille; not EF, which
// may begin a byte order mark). A character whose lead is one of the last
// two bytes is left for the next call. Returns the bytes counted, 0 when
// the bytes are not all of that kind.
template <int lanes>
std::size_t count_lanes(const uint8_t* bytes, TextCount& count, UnknownPages& pages) {
  constexpr std::size_t size = 16 * lanes;
  const Bytes<lanes> v(bytes);
  if (v.plain()) {
    count.columns += size;
    return size;
  }
  const uint64_t high = v.high();
  const uint64_t tabs = v.equal(k_tab_code);
  const uint64_t continuations = v.in_range(0x80, 0x3F);
  using B = Bytes<lanes>;
  const uint64_t leads = v.mask([](__m128i b) {  // E1 to EE but ED
    return _mm_andnot_si128(B::equal_to(b, 0xED), B::within(b, 0xE1, 13));
  });
  const uint64_t late = leads & (uint64_t{3} << (size - 2));  // of characters not whole here
  const std::size_t taken = late != 0 ? static_cast<std::size_t>(std::countr_zero(late)) : size;
  const uint64_t in = taken == 64 ? ~uint64_t{0} : (uint64_t{1} << taken) - 1;
  const uint64_t own_leads = leads & in;
  // Each lead followed by two continuation bytes (all within the bytes: no
  // lead here is one of the last two), and no other continuation byte.
  const uint64_t followers = (own_leads << 1) | (own_leads << 2);
  if ((tabs & in) != 0 || (high & in) != ((own_leads | continuations) & in) ||
      (continuations & followers) != followers || (continuations & in) != (followers & in))
    return 0;
  // A column a byte, but two fewer for each character of three.
  count.columns += taken - 2 * bits_set(own_leads);
  // Box drawing (E2 94 80 to E2 95 BF), the block elements (E2 96 80 to
  // E2 96 9F) and Braille (E2 A0 80 to E2 A3 BF) all have shapes; only the
  // other characters are looked up.
  const uint64_t whole_second =
      v.mask([](__m128i b) { return _mm_or_si128(B::within(b, 0x94, 1), B::within(b, 0xA0, 3)); });
  const uint64_t block = (v.equal(0x96) >> 1) & (v.in_range(0x80, 0x1F) >> 2);
  const uint64_t shaped = v.equal(0xE2) & ((whole_second >> 1) | block);
  for (uint64_t rest = own_leads & ~shaped; rest != 0; rest &= rest - 1) {
    const int p = std::countr_zero(rest);
    const char32_t code = static_cast<char32_t>(
        ((bytes[p] & 0x0F) << 12) | ((bytes[p + 1] & 0x3F) << 6) | (bytes[p + 2] & 0x3F));
    count.unknown += pages.unknown(code);
  }
  return taken;
}

// The bytes at the start of a text that the way above counts, 64 at a time
// or else 16, at least 16 bytes being there; the last few are left to the
// byte-by-byte way, quicker than a padded copy.
std::size_t count_quick(const uint8_t* bytes, std::size_t size, TextCount& count,
                        UnknownPages& pages) {
  if (size >= 64) {
    const std::size_t taken = count_lanes<4>(bytes, count, pages);
    if (taken != 0) return taken;
  }
  return count_lanes<1>(bytes, count, pages);
}
#endif

TextCount count_text(std::string_view text, Charset charset) {
  UnknownPages& pages = unknown_pages();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const std::size_t size = text.size();
  TextCount count;
  const auto add = [&](char32_t code) {
    ++count.columns;
    count.unknown += pages.unknown(code);
  };
  std::size_t i = 0;
  while (i < size) {
    // Where the byte-by-byte way below hands back to the quick one.
    std::size_t quick_again = size;
#if defined(__SSE2__)
    if (charset == Charset::utf8) {
      while (i + 16 <= size) {
        const std::size_t taken = count_quick(bytes + i, size - i, count, pages);
        if (taken == 0) break;
        i += taken;
      }
      quick_again = std::min(size, i + 16);
    }
#endif
    while (i < quick_again) {
      const uint8_t byte = bytes[i];
      if (byte == k_tab_code) {
        count.columns += k_tab_stop - count.columns % k_tab_stop;
        ++i;
      } else if (byte < 0x80) {
        // ASCII always has a shape; plain ASCII is counted a word at a time.
        ++count.columns;
        ++i;
        for (; i + 8 <= quick_again; i += 8, count.columns += 8) {
          uint64_t word = 0;
          std::memcpy(&word, bytes + i, 8);
          if (high_or_tab(word)) break;
        }
      } else if (charset != Charset::utf8) {
        add(platform::cp437_to_unicode(byte));
        ++i;
      } else {
        const platform::Utf8Char c = platform::next_utf8(text.substr(i));
        if (c.code_point != k_byte_order_mark) add(c.code_point);
        i += c.length;
      }
    }
  }
  return count;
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
