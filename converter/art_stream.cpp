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

class DosSource final : public ByteSource {
 public:
  DosSource(dos::Dos& dos, dos::Handle handle, uint32_t length)
      : dos_(dos), handle_(handle), length_(length) {}
  ~DosSource() override { dos_.close(handle_); }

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
  explicit MemorySource(std::shared_ptr<const std::vector<uint8_t>> bytes)
      : bytes_(std::move(bytes)) {}

  uint32_t length() const override {
    return static_cast<uint32_t>(
        std::min<std::size_t>(bytes_->size(), std::numeric_limits<uint32_t>::max()));
  }

  std::optional<std::size_t> read(std::span<uint8_t> out) override {
    const std::size_t n = std::min<std::size_t>(out.size(), length() - pos_);
    if (n > 0) std::memcpy(out.data(), bytes_->data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  std::size_t pos_ = 0;
};

struct LineEndCount {
  bool has_cr = false;
  uint64_t line_feeds = 0;
};

// Reads the whole file once in 128-byte pieces.
std::optional<LineEndCount> count_line_ends(ByteSource& source) {
  LineEndCount count;
  std::array<uint8_t, 128> piece{};
  uint64_t total = 0;
  while (true) {
    auto got = source.read(piece);
    if (!got) return std::nullopt;
    if (*got == 0) break;
    total += *got;
    for (std::size_t i = 0; i < *got; ++i) {
      if (piece[i] == k_cr || piece[i] == k_high_cr) count.has_cr = true;
      if (piece[i] == k_lf) ++count.line_feeds;
    }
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
    dos.close(*handle);
    return util::fail(InputError::read_failed);
  }
  return std::unique_ptr<ByteSource>(std::make_unique<DosSource>(dos, *handle, *length));
}

std::unique_ptr<ByteSource> make_memory_source(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  return std::make_unique<MemorySource>(std::move(bytes));
}

util::Result<std::unique_ptr<ArtStream>, InputError> ArtStream::open(const SourceOpener& opener) {
  LineEndCount count;
  {
    auto scan = opener();
    if (!scan) return util::fail(scan.error());
    auto counted = count_line_ends(**scan);
    if (!counted) return util::fail(InputError::read_failed);
    count = *counted;
  }
  auto source = opener();
  if (!source) return util::fail(source.error());
  const bool lf_only = !count.has_cr;
  const uint64_t length = (*source)->length() + (lf_only ? count.line_feeds : 0);
  return std::unique_ptr<ArtStream>(new ArtStream(std::move(*source), lf_only, length));
}

std::optional<std::size_t> ArtStream::read(std::span<uint8_t> out) {
  std::size_t n = 0;
  while (n < out.size()) {
    if (lf_pending_) {
      out[n++] = k_lf;
      lf_pending_ = false;
      continue;
    }
    if (chunk_pos_ == chunk_fill_) {
      auto got = source_->read(chunk_);
      if (!got) return std::nullopt;
      if (*got == 0) break;
      chunk_fill_ = *got;
      chunk_pos_ = 0;
    }
    const uint8_t byte = chunk_[chunk_pos_++];
    if (lf_only_ && byte == k_lf) {
      out[n++] = k_cr;
      lf_pending_ = true;
    } else {
      out[n++] = byte;
    }
  }
  return n;
}

}  // namespace converter
