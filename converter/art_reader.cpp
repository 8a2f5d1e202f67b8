#include "converter/art_reader.h"

#include <algorithm>
#include <cstring>

namespace converter {

namespace {

bool has_ink(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char ch) { return ch != ' '; });
}

void append_block_bytes(State& st, int from, int to) {
  const auto* bytes = reinterpret_cast<const char*>(st.reader.block_text);
  st.line_text.append(bytes + from, bytes + to);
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

struct BlockSurvey {
  unsigned high_bytes = 0;  // bytes of 128 or more
  bool has_eof_mark = false;
};

// Looks at a block eight bytes at a time: each byte's top bit is added into
// its own lane of a sum (a lane reaches at most 16 in a full block), and a
// byte equal to the mark shows as a zero byte of the word xor the marks.
BlockSurvey survey_block(const uint8_t* text, int length) {
  constexpr uint64_t k_low_bits = 0x0101010101010101u;
  constexpr uint64_t k_high_bits = 0x8080808080808080u;
  constexpr uint64_t k_marks = k_low_bits * k_eof_mark;
  uint64_t lanes = 0;
  uint64_t zeros = 0;
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    lanes += (word >> 7) & k_low_bits;
    const uint64_t x = word ^ k_marks;
    zeros |= (x - k_low_bits) & ~x & k_high_bits;
  }
  BlockSurvey survey;
  survey.high_bytes = static_cast<unsigned>((lanes * k_low_bits) >> 56);
  survey.has_eof_mark = zeros != 0;
  for (; i < length; ++i) {
    survey.high_bytes += text[i] >> 7;
    survey.has_eof_mark |= text[i] == k_eof_mark;
  }
  return survey;
}

// Sets line_end from the byte after a carriage return at index p of the
// block; the byte may be the first of the next block.
void end_after_carriage_return(State& st, int p) {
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

util::Result<void, InputError> open_input(State& st) {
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
  st.reader.high_bytes = 0;
  st.line_end = k_no_line_end;
  return {};
}

void close_input(State& st) {
  st.reader.stream.reset();
  st.reader.block_text = nullptr;
  st.reader.blocks_read = 0;
  st.reader.failed = false;
}

void next_block(State& st) {
  ReaderState& rd = st.reader;
  if (rd.blocks_read >= rd.blocks_total) {
    st.line_end = k_end_of_data;
    return;
  }
  const bool final_block = rd.blocks_read + 1 == rd.blocks_total;
  const int length = final_block ? rd.last_block_length : k_block_bytes;
  auto got = rd.stream ? rd.stream->take(static_cast<std::size_t>(length), rd.block_spare)
                       : std::optional<std::span<uint8_t>>();
  if (!got || got->size() != static_cast<std::size_t>(length)) {
    rd.failed = true;
    rd.blocks_read = rd.blocks_total;
    rd.block_end = 0;
    rd.read_pos = 0;
    st.line_end = k_end_of_data;
    return;
  }
  ++rd.blocks_read;
  rd.read_pos = 0;
  uint8_t* text = got->data();
  rd.block_text = text;
  const BlockSurvey survey = survey_block(text, length);
  rd.high_bytes += survey.high_bytes;
  const int end = final_block ? final_block_end(text, length) : length;
  // Most blocks of printer art need no change.
  if (survey.high_bytes == 0 && !survey.has_eof_mark) {
    rd.block_end = end;
    return;
  }
  // End-of-file marks read as blanks, and carriage returns and line feeds
  // with the high bit set as plain ones; written as selects so that the
  // compiler makes the loop work on many bytes at once.
  if (!rd.high_bit_line_ends) {
    std::replace(text, text + end, k_eof_mark, k_blank);
    rd.block_end = end;
    return;
  }
  for (int i = 0; i < end; ++i) {
    uint8_t b = text[i];
    b = b == k_eof_mark ? k_blank : b;
    b = b == k_high_cr ? k_cr : b;
    b = b == k_high_lf ? k_lf : b;
    text[i] = b;
  }
  rd.block_end = end;
}

void read_segment(State& st) {
  ReaderState& rd = st.reader;
  st.line_text.clear();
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
        }
        return;
      }
      continue;
    }
    if (rd.block_text[rd.read_pos] == k_lf) {
      // A line feed that begins a segment is an empty line. Kept as it
      // always was: text gathered from the previous block without a
      // carriage return is dropped with it.
      st.line_text.clear();
      st.line_end = k_line_feed;
      ++rd.read_pos;
      return;
    }
    const auto* begin = rd.block_text + rd.read_pos;
    const auto* end = rd.block_text + rd.block_end;
    const auto* cr = static_cast<const uint8_t*>(
        std::memchr(begin, k_cr, static_cast<std::size_t>(end - begin)));
    if (!cr) {
      append_block_bytes(st, rd.read_pos, rd.block_end);
      rd.read_pos = rd.block_end;
      if (rd.blocks_read >= rd.blocks_total) {
        st.line_end = k_line_feed;
        return;
      }
      continue;
    }
    const int p = static_cast<int>(cr - rd.block_text);
    append_block_bytes(st, rd.read_pos, p);
    end_after_carriage_return(st, p);
    return;
  }
}

void expand_tabs(State& st) {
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

int prepare_segment(State& st) {
  if (st.charset == Charset::bytes) {
    if (st.line_text.find(static_cast<char>(k_tab)) != std::string::npos) expand_tabs(st);
    return static_cast<int>(st.line_text.size());
  }
  std::u32string text = decode_text(st.line_text, st.charset);
  converter::expand_tabs(text);
  st.line_columns = render::column_shapes(text);
  return static_cast<int>(st.line_columns.size());
}

}  // namespace converter
