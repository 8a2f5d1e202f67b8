// The bytes the printer-art reader works on: a file opened through DOS (the
// interactive passes) or a host file held in memory (batch conversion), seen
// through one interface so that both modes read exactly the same text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dos/dos.h"
#include "engine/host/bytes.h"
#include "engine/host/host_files.h"
#include "engine/util/result.h"

namespace converter {

enum class InputError { cannot_open, read_failed };

std::string_view to_string(InputError error);

// A file read once, in order, from its start.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The file's length in bytes.
  virtual uint32_t length() const = 0;
  // Reads up to out.size() bytes from the current position: the number
  // read (0 at the end of the file), or nothing on a read error.
  virtual std::optional<std::size_t> read(std::span<uint8_t> out) = 0;
  // All length() bytes at once when the source holds them in memory (then
  // read() is not needed), else nothing.
  virtual std::optional<std::span<const uint8_t>> contents() const { return std::nullopt; }
};

using SourceResult = util::Result<std::unique_ptr<ByteSource>, InputError>;
using SourceOpener = std::function<SourceResult()>;

// Opens a DOS file for reading; the handle is closed with the source.
SourceResult open_dos_source(dos::Dos& dos, const std::string& path);
// Reads bytes held in memory (at most 4 GB - 1 of them are seen).
std::unique_ptr<ByteSource> make_memory_source(host::Bytes bytes);
// Reads a host file from its start, at most the length it had when it was
// opened (and at most 4 GB - 1 bytes).
std::unique_ptr<ByteSource> make_host_source(std::shared_ptr<const host::FileReader> file);

inline constexpr uint8_t k_cr = 13;
inline constexpr uint8_t k_lf = 10;
inline constexpr uint8_t k_high_cr = 141;  // a carriage return with the high bit set

// The printer-art text: the file's bytes, except that a file with no
// carriage return at all (no byte 13 and no byte 141) is the text of a file
// with lines ended by a line feed alone, and then reads as if a carriage
// return stood before each line feed. Without high-bit line ends (a file
// read in a charset, where byte 141 is part of a character) only byte 13
// counts as a carriage return.
class ArtStream {
 public:
  // Opens the file twice: once to look for carriage returns, once to read.
  static util::Result<std::unique_ptr<ArtStream>, InputError> open(const SourceOpener& opener,
                                                                   bool high_bit_line_ends = true);

  // Length of the text (the file's length plus the inserted carriage returns).
  uint64_t length() const { return length_; }
  bool lf_only() const { return lf_only_; }

  // Fills out with the next bytes of the text: the number filled, less than
  // out.size() only at the end of the text; nothing on a read error.
  std::optional<std::size_t> read(std::span<uint8_t> out);

  // The next n bytes of the text (fewer only at its end), for the caller to
  // read and change until the next call: where they lie in the stream's own
  // buffer when they are there in one piece, else copied into spare (of at
  // least n bytes). Nothing on a read error.
  std::optional<std::span<uint8_t>> take(std::size_t n, std::span<uint8_t> spare);
  // Like take(unit, spare), but hands out as many whole units as lie in one
  // piece, up to `most` bytes, when there is more than one; they are then
  // in the stream's own buffer (bytes held in memory are copied there).
  std::optional<std::span<uint8_t>> take_units(std::size_t most, std::size_t unit,
                                               std::span<uint8_t> spare);

 private:
  ArtStream(std::unique_ptr<ByteSource> source, bool lf_only, uint64_t length)
      : source_(std::move(source)), lf_only_(lf_only), length_(length) {}

  std::unique_ptr<ByteSource> source_;
  bool lf_only_ = false;
  uint64_t length_ = 0;
  // Makes the next bytes of the source the chunk: false at its end, nothing
  // on a read error.
  std::optional<bool> refill();

  // The bytes being handed out: the source's contents when it holds them,
  // else pieces read into buffer_ (not cleared first: reads fill it).
  std::unique_ptr<uint8_t[]> buffer_;
  const uint8_t* chunk_ = nullptr;
  std::size_t chunk_pos_ = 0;
  std::size_t chunk_fill_ = 0;
  bool contents_taken_ = false;
  bool lf_pending_ = false;  // the line feed after an inserted carriage return
};

}  // namespace converter
