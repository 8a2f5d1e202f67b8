#include "converter/art_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "converter/render/render_line.h"
#include "engine/platform/video.h"

namespace converter {

namespace {

bool has_ink(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char ch) { return ch != ' '; });
}

// Whether a mask has a bit for an index from `from` to `to` - 1.
bool any_in(const std::array<uint64_t, 2>& bits, int from, int to) {
  if (from >= to) return false;
  for (int word = from / 64; word <= (to - 1) / 64; ++word) {
    uint64_t w = bits[static_cast<std::size_t>(word)];
    if (word == from / 64) w &= ~uint64_t{0} << (from % 64);
    if (word == (to - 1) / 64 && to % 64 != 0) w &= ~(~uint64_t{0} << (to % 64));
    if (w != 0) return true;
  }
  return false;
}

// Appends the bytes from `from` to `to` - 1 of the block to line_text,
// after the deferred bytes when there are some: those of earlier blocks of
// the same run, which lie just before the block in memory.
void append_block_bytes(ConversionState& st, const uint8_t* deferred, int from, int to) {
  ReaderState& rd = st.reader;
  if (any_in(rd.bits.tab, from, to)) rd.segment_has_tab = true;
  const uint8_t* begin = deferred ? deferred : rd.block_text + from;
  st.line_text.append(reinterpret_cast<const char*>(begin),
                      reinterpret_cast<const char*>(rd.block_text + to));
}

// Adds the characters drawn as "?" in text that no segment holds.
void count_unknown(ReaderState& rd, Charset charset, std::string_view text) {
  rd.unknown_chars += count_text(text, charset).unknown;
}
void count_unknown(ReaderState& rd, Charset charset, const uint8_t* begin, const uint8_t* end) {
  count_unknown(rd, charset,
                std::string_view(reinterpret_cast<const char*>(begin),
                                 static_cast<std::size_t>(end - begin)));
}

// Where the usable bytes of the final block end: before the first end-of-file
// mark that is followed by another one, or else before the last one.
int final_block_end(const uint8_t* b, int length) {
  for (int i = 0; i + 1 < length; ++i) {
    if (b[i] == k_eof_mark && b[i + 1] == k_eof_mark) return i;
  }
  for (int i = length - 1; i >= 0; --i) {
    if (b[i] == k_eof_mark) return i;
  }
  return length;
}

// Where the bytes that matter lie in a block: bit i of a mask (word i / 64)
// stands for byte i.
struct BlockMasks {
  BlockBits bits;  // carriage returns and tabs
  // End-of-file marks, and bytes of 128 or more when bytes are read: the
  // bytes a block is prepared for.
  std::array<uint64_t, 2> odd{};
};

// odd marks the end-of-file marks, and with high_odd (when bytes are read,
// not a charset) the bytes of 128 or more too.
BlockMasks block_masks(const uint8_t* text, int length, bool high_odd) {
  BlockMasks m;
#if defined(__SSE2__)
  if (length == k_block_bytes) {
    const __m128i cr = _mm_set1_epi8(static_cast<char>(k_cr));
    const __m128i mark = _mm_set1_epi8(static_cast<char>(k_eof_mark));
    const __m128i tab = _mm_set1_epi8(static_cast<char>(k_tab));
    for (int i = 0; i < k_block_bytes / 16; ++i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * i));
      const auto bits = [&](__m128i b) {
        return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(b))} << (16 * (i % 4));
      };
      m.bits.cr[i / 4] |= bits(_mm_cmpeq_epi8(v, cr));
      m.bits.tab[i / 4] |= bits(_mm_cmpeq_epi8(v, tab));
      const __m128i marks = _mm_cmpeq_epi8(v, mark);
      m.odd[i / 4] |= bits(high_odd ? _mm_or_si128(v, marks) : marks);
    }
    return m;
  }
#endif
  for (int i = 0; i < length; ++i) {
    const uint64_t bit = uint64_t{1} << (i % 64);
    if (text[i] == k_cr) m.bits.cr[i / 64] |= bit;
    if (text[i] == k_tab) m.bits.tab[i / 64] |= bit;
    if (text[i] == k_eof_mark || (high_odd && text[i] >= 128)) m.odd[i / 64] |= bit;
  }
  return m;
}

// Counts the bytes of 128 or more of a block when bytes are read (all
// length bytes, usable or not) and prepares its first `end` bytes:
// end-of-file marks read as blanks, and, when bytes are read, carriage
// returns and line feeds with the high bit set as plain ones. Written as selects so that the
// compiler makes the loop work on many bytes at once. Returns the masks of the prepared bytes.
BlockBits prepare_block(ReaderState& rd, uint8_t* text, int length, int end) {
  if (!rd.high_bit_line_ends) {
    // A charset: nothing is folded, so the high bytes are not counted.
    std::replace(text, text + end, k_eof_mark, k_blank);
  } else {
    unsigned high = 0;
    for (int i = 0; i < length; ++i) high += text[i] >> 7;
    rd.high_bytes += high;
    for (int i = 0; i < end; ++i) {
      uint8_t b = text[i];
      b = b == k_eof_mark ? k_blank : b;
      b = b == k_high_cr ? k_cr : b;
      b = b == k_high_lf ? k_lf : b;
      text[i] = b;
    }
  }
  return block_masks(text, end, rd.high_bit_line_ends).bits;
}

// Prepares a run of full blocks (none of them the final one) and keeps
// their masks; most blocks of printer art need no change.
void prepare_run(ReaderState& rd, uint8_t* text, std::size_t blocks) {
  if (rd.run_bits.size() < blocks) rd.run_bits.resize(blocks);
  for (std::size_t b = 0; b < blocks; ++b) {
    uint8_t* block = text + b * k_block_bytes;
    const BlockMasks masks = block_masks(block, k_block_bytes, rd.high_bit_line_ends);
    rd.run_bits[b] = (masks.odd[0] | masks.odd[1]) == 0
                         ? masks.bits
                         : prepare_block(rd, block, k_block_bytes, k_block_bytes);
  }
}

// The first carriage return at or after index from of the block, or
// block_end when there is none.
int next_carriage_return(const ReaderState& rd, int from) {
  for (int word = from / 64; word < 2; ++word) {
    uint64_t bits = rd.bits.cr[static_cast<std::size_t>(word)];
    if (word == from / 64) bits &= ~uint64_t{0} << (from % 64);
    if (bits != 0) return 64 * word + std::countr_zero(bits);
  }
  return rd.block_end;
}

// Sets line_end from the byte after a carriage return at index p of the
// block; the byte may be the first of the next block.
void end_after_carriage_return(ConversionState& st, int p) {
  ReaderState& rd = st.reader;
  int next = p + 1;
  if (next >= rd.block_end) {
    next_block(st);
    if (rd.failed) return;  // line_end is 26
    if (st.line_end == k_end_of_data || rd.block_end == 0) {
      // No byte follows: the file's last segment ends a line.
      st.line_end = k_line_feed;
      rd.read_pos = rd.block_end;
      return;
    }
    next = 0;
  }
  st.line_end = rd.block_text[next];
  rd.read_pos = next;
  if (st.line_end == k_line_feed) ++rd.read_pos;
}

}  // namespace

util::Result<void, InputError> open_input(ConversionState& st) {
  close_input(st);
  const SourceOpener opener = [&st]() -> SourceResult {
    if (st.input_bytes) return make_memory_source(*st.input_bytes);
    if (st.input_file) return make_host_source(st.input_file);
    return open_dos_source(st.platform.dos(), st.input_path);
  };
  const bool high_bit_line_ends = st.charset == Charset::bytes;
  auto stream = ArtStream::open(opener, high_bit_line_ends);
  if (!stream) return util::fail(stream.error());
  st.reader.stream = std::move(*stream);
  st.reader.high_bit_line_ends = high_bit_line_ends;
  st.reader.blocks_read = 0;
  st.reader.blocks_ahead = 0;
  st.reader.high_bytes = 0;
  st.reader.count_unknown = false;
  st.reader.unknown_chars = 0;
  st.line_end = k_no_line_end;
  return {};
}

void close_input(ConversionState& st) {
  st.reader.stream.reset();
  st.reader.block_text = nullptr;
  st.reader.blocks_read = 0;
  st.reader.blocks_ahead = 0;
  st.reader.failed = false;
}

void next_block(ConversionState& st) {
  ReaderState& rd = st.reader;
  if (rd.blocks_read >= rd.blocks_total) {
    st.line_end = k_end_of_data;
    return;
  }
  rd.read_pos = 0;
  if (rd.blocks_ahead > 0) {
    // The next block of the run, already prepared.
    --rd.blocks_ahead;
    ++rd.blocks_read;
    rd.block_text += k_block_bytes;
    rd.bits = rd.run_bits[rd.run_next++];
    rd.block_end = k_block_bytes;
    return;
  }
  const bool final_block = rd.blocks_read + 1 == rd.blocks_total;
  const int length = final_block ? rd.last_block_length : k_block_bytes;
  // Up to a run of the full blocks before the final one at once, where the
  // stream holds them in one piece; at least the next block.
  const std::size_t most =
      final_block ? static_cast<std::size_t>(length)
                  : std::min<std::size_t>(rd.blocks_total - 1 - rd.blocks_read, k_run_blocks) *
                        k_block_bytes;
  auto got = rd.stream
                 ? rd.stream->take_units(most, static_cast<std::size_t>(length), rd.block_spare)
                 : std::optional<std::span<uint8_t>>();
  if (!got || got->size() < static_cast<std::size_t>(length)) {
    rd.failed = true;
    rd.blocks_read = rd.blocks_total;
    rd.block_end = 0;
    st.line_end = k_end_of_data;
    return;
  }
  ++rd.blocks_read;
  uint8_t* text = got->data();
  rd.block_text = text;
  if (!final_block) {
    const std::size_t blocks = got->size() / k_block_bytes;
    prepare_run(rd, text, blocks);
    rd.bits = rd.run_bits[0];
    rd.run_next = 1;
    rd.blocks_ahead = static_cast<int>(blocks) - 1;
    rd.block_end = k_block_bytes;
    return;
  }
  const BlockMasks masks = block_masks(text, length, rd.high_bit_line_ends);
  if ((masks.odd[0] | masks.odd[1]) == 0) {
    rd.bits = masks.bits;
    rd.block_end = length;
    return;
  }
  const int end = final_block_end(text, length);
  if (rd.count_unknown) count_unknown(rd, st.charset, text + end, text + length);
  rd.bits = prepare_block(rd, text, length, end);
  rd.block_end = end;
}

void read_segment(ConversionState& st) {
  ReaderState& rd = st.reader;
  st.line_text.clear();
  rd.segment_has_tab = false;
  // The segment's bytes not yet appended, from the blocks before the
  // current one (which lies right after them).
  const uint8_t* deferred = nullptr;
  if (rd.blocks_read == 0) {
    const uint64_t length = rd.stream ? rd.stream->length() : 0;
    rd.blocks_total = static_cast<uint32_t>((length + k_block_bytes - 1) / k_block_bytes);
    rd.last_block_length =
        rd.blocks_total == 0
            ? 0
            : static_cast<int>(length - uint64_t{k_block_bytes} * (rd.blocks_total - 1));
    rd.read_pos = k_block_bytes;
    rd.block_end = k_block_bytes;
    st.line_end = k_no_line_end;
  }
  while (true) {
    if (st.line_end == k_end_of_data) return;
    if (rd.read_pos >= rd.block_end) {
      next_block(st);
      if (st.line_end == k_end_of_data) {
        // The data ended inside a segment that ran to the end of a block:
        // it still ends a line, unless it is nothing but blanks (end-of-file
        // marks turned into blanks, say), which is dropped.
        if (!rd.failed && has_ink(st.line_text)) {
          st.line_end = k_line_feed;
        } else {
          st.line_text.clear();
          rd.segment_has_tab = false;
        }
        return;
      }
      continue;
    }
    if (rd.block_text[rd.read_pos] == k_lf) {
      // A line feed that begins a segment is an empty line. Kept as it
      // always was: text gathered from the previous block without a
      // carriage return is dropped with it.
      if (rd.count_unknown) {
        count_unknown(rd, st.charset, st.line_text);
        if (deferred) count_unknown(rd, st.charset, deferred, rd.block_text + rd.read_pos);
      }
      st.line_text.clear();
      deferred = nullptr;
      rd.segment_has_tab = false;
      st.line_end = k_line_feed;
      ++rd.read_pos;
      return;
    }
    const int p = next_carriage_return(rd, rd.read_pos);
    if (p == rd.block_end) {
      if (rd.blocks_ahead > 0) {
        // The segment goes on in the next block of the run, which follows
        // in memory: the bytes are appended together later.
        if (any_in(rd.bits.tab, rd.read_pos, rd.block_end)) rd.segment_has_tab = true;
        if (!deferred) deferred = rd.block_text + rd.read_pos;
        rd.read_pos = rd.block_end;
        continue;
      }
      append_block_bytes(st, deferred, rd.read_pos, rd.block_end);
      deferred = nullptr;
      rd.read_pos = rd.block_end;
      if (rd.blocks_read >= rd.blocks_total) {
        st.line_end = k_line_feed;
        return;
      }
      continue;
    }
    append_block_bytes(st, deferred, rd.read_pos, p);
    end_after_carriage_return(st, p);
    return;
  }
}

void expand_tabs(ConversionState& st) {
  std::string expanded;
  expanded.reserve(st.line_text.size() + k_tab_width);
  for (char ch : st.line_text) {
    if (ch != static_cast<char>(k_tab)) {
      expanded += ch;
      continue;
    }
    do {
      expanded += ' ';
    } while (expanded.size() % k_tab_width != 0);
  }
  st.line_text = std::move(expanded);
}

int segment_width(ConversionState& st) {
  if (st.charset == Charset::bytes) return prepare_segment(st);
  const TextCount count = count_text(st.line_text, st.charset);
  if (st.reader.count_unknown) st.reader.unknown_chars += count.unknown;
  return static_cast<int>(count.columns);
}

int prepare_segment(ConversionState& st) {
  if (st.charset == Charset::bytes) {
    if (st.reader.segment_has_tab &&
        st.line_text.find(static_cast<char>(k_tab)) != std::string::npos)
      expand_tabs(st);
    return static_cast<int>(st.line_text.size());
  }
  // Only the columns that can reach the screen are decoded and shaped.
  const int cell_width =
      st.squeezed() ? render::k_cell_width_squeezed : render::k_cell_width_normal;
  const auto shown =
      static_cast<std::size_t>((platform::k_graphics_width + cell_width - 1) / cell_width);
  bool complete = false;
  const std::u32string text = decode_columns(st.line_text, st.charset, shown, complete);
  st.line_columns = render::column_shapes(text);
  if (st.line_columns.size() > shown) st.line_columns.resize(shown);
  return complete ? static_cast<int>(text.size()) : static_cast<int>(shown);
}

}  // namespace converter
