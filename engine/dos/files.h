// Open files by handle. A file opened for reading is read at a position
// kept here. A file created for writing is written to a hidden temporary
// file in its folder and gets its name only when it is closed complete, and
// only if no file of that name has appeared meanwhile, so an existing file
// is never truncated or replaced.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/dos/dos.h"
#include "engine/dos/drive.h"
#include "engine/host/host_io.h"

namespace dos {

class FileTable {
 public:
  FileTable() = default;
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  Result<Handle> open_read(DriveTable& drives, std::string_view path);
  Result<Handle> create_new(DriveTable& drives, std::string_view path);
  Result<uint32_t> length(Handle handle);
  Result<std::size_t> read(Handle handle, std::span<uint8_t> out);
  Result<std::string> read_line(Handle handle);
  Result<void> write(Handle handle, std::span<const uint8_t> bytes);
  Result<void> close(DriveTable& drives, Handle handle);
  Result<void> remove(DriveTable& drives, std::string_view path);

 private:
  struct Pending {  // a created file waiting for its name
    host::TempFile temp;
    std::string host_dir;
    std::string dos_name;
    bool failed = false;  // a write failed: the file is not put in place
  };
  struct OpenFile {
    int fd = -1;
    uint64_t pos = 0;
    std::optional<Pending> pending;
  };

  OpenFile* find(Handle handle);
  Handle add(OpenFile file);

  std::map<Handle, OpenFile> files_;
};

}  // namespace dos
