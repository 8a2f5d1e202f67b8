// Host files for the programs' batch modes (picture export, batch
// conversion), which take host paths from the command line. Program code
// reaches host files only through this service.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/util/result.h"

namespace platform::host {

enum class Overwrite { refuse, allow };

// Reads at most max_bytes of a file (its length is reported separately).
struct FileContents {
  std::vector<uint8_t> bytes;
  uint64_t length = 0;
};
util::Result<FileContents, std::string> read_file(const std::string& path, std::size_t max_bytes);

// Writes a whole file through a temporary file in the target folder, renamed
// into place when complete. With Overwrite::refuse an existing file is never
// replaced, even one that appears while writing. On failure nothing is left.
// The error is a one-line message naming the path.
util::Result<void, std::string> write_file(const std::string& path, std::span<const uint8_t> bytes,
                                           Overwrite overwrite);

bool exists(const std::string& path);
bool is_terminal_stderr();
void print_error(const std::string& line);     // one line on stderr
void print_progress(const std::string& line);  // one line on stderr, when it is a terminal

}  // namespace platform::host
