/*
 * Supplies the printer-art reader with a stream of bytes in which a text that has bare line feeds
 * and no carriage returns gains a carriage return before each line feed. The bytes come from a
 * source: a DOS handle, memory or a host file. Opening a stream makes two sources in turn, one to
 * count line ends and one to read from, because the length announced must already include the
 * carriage returns put in. Reading then goes through a chunk, which is either the stream's own
 * buffer or the source's contents in place, refilled only once it is used up.
 */
#include "converter/art_stream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace converter {

std::string_view to_string(InputError error) {
  switch (error) {
    case InputError::cannot_open:
      return "cannot open the file";
    case InputError::read_failed:
      return "read error";
  }
  return "error";
}

namespace {

// Owns the DOS handle from construction on: the destructor closes it, so nobody else may.
class DosSource final : public ByteSource {
 public:
  DosSource(dos::Dos& dos, dos::Handle handle, uint32_t length)
      : dos_(dos), handle_(handle), length_(length) {}
  ~DosSource() override { dos_.close_after_reading(handle_); }

  uint32_t length() const override { return length_; }

  std::optional<std::size_t> read(std::span<uint8_t> out) override {
    auto got = dos_.read(handle_, out);
    if (!got) return std::nullopt;
    return *got;
  }

 private:
  dos::Dos& dos_;
  dos::Handle handle_;
  uint32_t length_;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(host::Bytes bytes) : bytes_(std::move(bytes)) {}

  uint32_t length() const override {
    return static_cast<uint32_t>(
        std::min<std::size_t>(bytes_.size(), std::numeric_limits<uint32_t>::max()));
  }

  // Measures against length() rather than the vector's size, so reading stops at the same 32-bit
  // cap that length() and contents() report.
  std::optional<std::size_t> read(std::span<uint8_t> out) override {
    const std::size_t n = std::min<std::size_t>(out.size(), length() - pos_);
    if (n > 0) std::memcpy(out.data(), bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }

  std::optional<std::span<const uint8_t>> contents() const override {
    return std::span<const uint8_t>(bytes_.data(), length());
  }

 private:
  host::Bytes bytes_;
  std::size_t pos_ = 0;
};

class HostSource final : public ByteSource {
 public:
  // length_ is computed from file_, not from the moved-from parameter, so file_ has to stay
  // declared before length_.
  explicit HostSource(std::shared_ptr<const host::FileReader> file)
      : file_(std::move(file)),
        length_(static_cast<uint32_t>(
            std::min<uint64_t>(file_->length(), std::numeric_limits<uint32_t>::max()))) {}

  uint32_t length() const override { return length_; }

  // Keeps its own position and advances it by the bytes actually got, so a short read resumes
  // where it stopped and several sources can share one file.
  std::optional<std::size_t> read(std::span<uint8_t> out) override {
    const std::size_t n = std::min<std::size_t>(out.size(), length_ - pos_);
    auto got = file_->read_at(pos_, out.first(n));
    if (!got) return std::nullopt;
    pos_ += *got;
    return *got;
  }

 private:
  std::shared_ptr<const host::FileReader> file_;
  uint32_t length_;
  uint32_t pos_ = 0;
};

// line_feeds means something only while has_cr is false; once a carriage return is found, counting
// stops and open() ignores the partial count.
struct LineEndCount {
  bool has_cr = false;
  uint64_t line_feeds = 0;
};

// The look for carriage returns reads small pieces (it mostly stops in the
// first); the text is read in large ones.
constexpr std::size_t k_piece_bytes = 64 * 1024;
constexpr std::size_t k_chunk_bytes = 32 * 1024;

bool has_byte(const uint8_t* data, std::size_t n, uint8_t byte) {
  return std::memchr(data, byte, n) != nullptr;
}

uint64_t count_byte(const uint8_t* data, std::size_t n, uint8_t byte) {
  uint64_t count = 0;
  const uint8_t* end = data + n;
  // Each search resumes one past the last hit, so the remaining size shrinks to zero at the latest
  // after a hit on the final byte.
  for (const void* at; (at = std::memchr(data, byte, static_cast<std::size_t>(end - data)));) {
    ++count;
    data = static_cast<const uint8_t*>(at) + 1;
  }
  return count;
}

void count_in(const uint8_t* data, std::size_t n, bool high_bit_line_ends, LineEndCount& count) {
  if (n == 0) return;  // an empty file's bytes may be no pointer at all
  if (!count.has_cr)
    count.has_cr = has_byte(data, n, k_cr) || (high_bit_line_ends && has_byte(data, n, k_high_cr));
  // The line feeds count only in a file without carriage returns.
  if (!count.has_cr) count.line_feeds += count_byte(data, n, k_lf);
}

// Reads the whole file once in large pieces (or looks at it where it is).
std::optional<LineEndCount> count_line_ends(ByteSource& source, bool high_bit_line_ends) {
  LineEndCount count;
  if (const auto all = source.contents()) {
    count_in(all->data(), all->size(), high_bit_line_ends, count);
    return count;
  }
  const std::unique_ptr<uint8_t[]> piece(new uint8_t[k_piece_bytes]);
  uint64_t total = 0;
  while (true) {
    auto got = source.read(std::span(piece.get(), k_piece_bytes));
    if (!got) return std::nullopt;
    if (*got == 0) break;
    total += *got;
    count_in(piece.get(), *got, high_bit_line_ends, count);
    // One carriage return settles it: the line feeds are not counted then.
    if (count.has_cr) return count;
  }
  if (total != source.length()) return std::nullopt;  // the file changed under us
  return count;
}

}  // namespace

SourceResult open_dos_source(dos::Dos& dos, const std::string& path) {
  auto handle = dos.open_read(path);
  if (!handle) return util::fail(InputError::cannot_open);
  auto length = dos.length(*handle);
  if (!length) {
    // No DosSource owns the handle yet, so it is closed by hand here.
    dos.close_after_reading(*handle);
    return util::fail(InputError::read_failed);
  }
  return std::unique_ptr<ByteSource>(std::make_unique<DosSource>(dos, *handle, *length));
}

std::unique_ptr<ByteSource> make_memory_source(host::Bytes bytes) {
  return std::make_unique<MemorySource>(std::move(bytes));
}

std::unique_ptr<ByteSource> make_host_source(std::shared_ptr<const host::FileReader> file) {
  return std::make_unique<HostSource>(std::move(file));
}

util::Result<std::unique_ptr<ArtStream>, InputError> ArtStream::open(const SourceOpener& opener,
                                                                     bool high_bit_line_ends) {
  LineEndCount count;
  {
    // The scanning source lives only in this block, so a DOS handle is closed before the file is
    // opened a second time.
    auto scan = opener();
    if (!scan) return util::fail(scan.error());
    auto counted = count_line_ends(**scan, high_bit_line_ends);
    if (!counted) return util::fail(InputError::read_failed);
    count = *counted;
  }
  auto source = opener();
  if (!source) return util::fail(source.error());
  const bool lf_only = !count.has_cr;
  // For example, 100 bytes with 4 line feeds and no carriage return announce 104. The reader
  // derives its block count and last block length from this, so it must equal what read() will
  // deliver.
  const uint64_t length = (*source)->length() + (lf_only ? count.line_feeds : 0);
  return std::unique_ptr<ArtStream>(new ArtStream(std::move(*source), lf_only, length));
}

// Gives true when there are new bytes, false at the end and nothing on a read error. Call it only
// when the chunk is used up: it replaces the chunk, and a refill of the buffer overwrites spans
// handed out from it earlier.
std::optional<bool> ArtStream::refill() {
  if (auto all = source_->contents()) {
    // Contents come as one single chunk, so a second request means the end.
    if (contents_taken_) return false;
    contents_taken_ = true;
    chunk_ = all->data();
    chunk_fill_ = all->size();
    chunk_pos_ = 0;
    return chunk_fill_ > 0;
  }
  if (!buffer_) buffer_.reset(new uint8_t[k_chunk_bytes]);
  auto got = source_->read(std::span(buffer_.get(), k_chunk_bytes));
  if (!got) return std::nullopt;
  chunk_ = buffer_.get();
  chunk_fill_ = *got;
  chunk_pos_ = 0;
  return *got > 0;
}

std::optional<std::size_t> ArtStream::read(std::span<uint8_t> out) {
  std::size_t n = 0;
  while (n < out.size()) {
    // The line feed owed after an inserted carriage return may fall into the next call: with room
    // for 2 bytes, "a", line feed, "b" gives "a" and the carriage return now, then the line feed
    // and "b".
    if (lf_pending_) {
      out[n++] = k_lf;
      lf_pending_ = false;
      continue;
    }
    if (chunk_pos_ == chunk_fill_) {
      auto more = refill();
      if (!more) return std::nullopt;
      if (!*more) break;
    }
    // The bytes up to the next line feed that needs a carriage return go
    // across as they are; then the carriage return, and the line feed
    // after it.
    const uint8_t* from = chunk_ + chunk_pos_;
    std::size_t take = std::min(chunk_fill_ - chunk_pos_, out.size() - n);
    const void* lf = lf_only_ ? std::memchr(from, k_lf, take) : nullptr;
    if (lf) take = static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - from);
    std::memcpy(out.data() + n, from, take);
    n += take;
    chunk_pos_ += take;
    if (lf && n < out.size()) {
      out[n++] = k_cr;
      // Steps over the source's line feed, which lf_pending_ now stands for.
      ++chunk_pos_;
      lf_pending_ = true;
    }
  }
  return n;
}

// Gives the next n bytes, fewer only at the end of the data. spare must hold n bytes. The caller
// may change the result in place, which is why bytes lying in the source's own memory are copied
// out first.
std::optional<std::span<uint8_t>> ArtStream::take(std::size_t n, std::span<uint8_t> spare) {
  if (!lf_pending_ && chunk_pos_ == chunk_fill_) {
    auto more = refill();
    if (!more) return std::nullopt;
  }
  // In one piece and with no carriage return to put in: no copy when the
  // piece is in the stream's own buffer.
  const uint8_t* from = chunk_ + chunk_pos_;
  if (!lf_pending_ && chunk_fill_ - chunk_pos_ >= n && !(lf_only_ && std::memchr(from, k_lf, n))) {
    const std::size_t at = chunk_pos_;
    chunk_pos_ += n;
    if (chunk_ == buffer_.get()) return std::span(buffer_.get() + at, n);
    std::memcpy(spare.data(), from, n);
    return spare.first(n);
  }
  auto got = read(spare.first(n));
  if (!got) return std::nullopt;
  return spare.first(*got);
}

// Gives several whole units at once when they lie in one piece, or else a single one through
// take(). With 300 bytes left in the chunk, most 1024 and unit 128, it gives 256; the next call
// finds 44, and take() joins them in spare with 84 from the following chunk.
std::optional<std::span<uint8_t>> ArtStream::take_units(std::size_t most, std::size_t unit,
                                                        std::span<uint8_t> spare) {
  if (!lf_pending_ && chunk_pos_ == chunk_fill_) {
    auto more = refill();
    if (!more) return std::nullopt;
  }
  // Text that needs carriage returns put in goes unit by unit, since its bytes cannot be handed
  // over as they lie.
  if (!lf_only_ && !lf_pending_ && unit > 0) {
    std::size_t in_piece = std::min(chunk_fill_ - chunk_pos_, most);
    const bool own = chunk_ == buffer_.get();
    // Foreign bytes are copied into the buffer, so a run cannot exceed its size.
    if (!own) in_piece = std::min(in_piece, k_chunk_bytes);
    const std::size_t n = in_piece / unit * unit;
    if (n > unit) {
      const std::size_t at = chunk_pos_;
      chunk_pos_ += n;
      if (own) return std::span(buffer_.get() + at, n);
      if (!buffer_) buffer_.reset(new uint8_t[k_chunk_bytes]);
      std::memcpy(buffer_.get(), chunk_ + at, n);
      return std::span(buffer_.get(), n);
    }
  }
  return take(unit, spare);
}

}  // namespace converter
