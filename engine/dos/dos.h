// The DOS services the programs see: drives mounted from host folders, a
// current directory per drive, files opened by DOS path, directory listings.
// Every operation that can fail returns its error as a value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dos/mount.h"
#include "engine/util/result.h"

namespace dos {

enum class Error {
  file_not_found,
  path_not_found,
  access_denied,
  file_exists,
  invalid_name,
  invalid_drive,
  invalid_handle,
  no_match,
  read_fault,
  write_fault,
  end_of_file,
};

std::string_view to_string(Error error);

template <class T>
using Result = util::Result<T, Error>;

using Handle = int;

// Where a directory listing is written: a screen of text lines with a
// cursor, as the programs' text screens are.
class TextSink {
 public:
  virtual ~TextSink() = default;
  // The cursor's column, from 1, and the number of columns of a line.
  virtual int cursor_column() const = 0;
  virtual int columns() const = 0;
  // Writes text at the cursor and moves the cursor past it.
  virtual void print(std::string_view text) = 0;
  // Moves the cursor to the first column of the next line.
  virtual void new_line() = 0;
};

// Checks the --mount values before any drive is made: each letter A to Z
// and mounted once, each folder existing. The error is one line naming the
// bad option.
util::Result<void, std::string> validate_mounts(const std::vector<dos::Mount>& mounts);

class Dos {
 public:
  // Drives from the mounts, and C: the host's current directory unless a
  // mount names C:. The current drive is C:, and every drive's current
  // directory is its root.
  explicit Dos(const std::vector<dos::Mount>& mounts);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // Mounts one more drive while the program runs, on a letter no drive
  // has (a folder the user handed over later); false when it is taken.
  bool add_drive(const dos::Mount& mount);

  // Drives are numbered from 0 (A:).
  int current_drive() const;
  // Selects the drive if it exists; otherwise nothing changes (as DOS does).
  void select_drive(int drive);
  bool drive_exists(int drive) const;
  // The current directory of a drive, without drive letter and leading
  // backslash, upper case ("" at the root).
  Result<std::string> current_directory(int drive) const;
  // Changes the current directory of the drive the path names (or of the
  // current drive); fails for missing folders and for files.
  Result<void> change_directory(std::string_view path);

  // Files. Paths are DOS paths: optional drive, backslashes, "." and "..".
  Result<Handle> open_read(std::string_view path);
  // Creates a new file; fails when one of that name exists. The file
  // appears under its name only when it is closed, complete.
  Result<Handle> create_new(std::string_view path);
  Result<uint32_t> length(Handle handle);
  // Reads up to out.size() bytes from the current position; returns the
  // number read (0 at the end of the file).
  Result<std::size_t> read(Handle handle, std::span<uint8_t> out);
  // Reads a line ended by CR LF (or by the end of the file); end_of_file
  // when nothing is left.
  Result<std::string> read_line(Handle handle);
  Result<void> write(Handle handle, std::span<const uint8_t> bytes);
  Result<void> close(Handle handle);
  // Closes a handle opened for reading: nothing written can be lost, so
  // there is no result to look at.
  void close_after_reading(Handle handle) { (void)close(handle); }
  Result<void> remove(std::string_view path);

  // Writes the listing of a pattern at the sink's cursor in the programs'
  // form: directory line, 18-character cells, free space and " Bytes free".
  // Fails with no_match (after the directory line) when nothing matches.
  Result<void> list(std::string_view pattern, TextSink& out);

  // The DOS path of a host file or folder on the drive that holds it, with
  // its drive letter; nothing when no drive holds it.
  std::optional<std::string> dos_path_of(const std::string& host_path);
  // The host's own name of the file a DOS path names ("my picture.MAC" for
  // "MYPICT~1.MAC"); nothing when there is no such file.
  std::optional<std::string> host_name_of(std::string_view path);

  // The free space of the host file system behind the current drive.
  uint64_t free_bytes() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dos
