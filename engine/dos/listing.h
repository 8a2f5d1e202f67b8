// The directory listing both programs show: at the text cursor, the
// current directory of the drive ("C:\" at the root, "C:\SUB\DIR" below it)
// on its own line; then one 18-character cell for every entry that matches
// the pattern (name padded to 8, "." and extension padded to 4, "<DIR> " or
// six blanks), a new line begun when the next cell would pass the last
// column; then on a new line the free bytes and " Bytes free".
#pragma once

#include <string>
#include <string_view>

#include "engine/dos/dos.h"
#include "engine/dos/dos_name.h"
#include "engine/dos/drive.h"

namespace dos {

inline constexpr int k_cell_chars = 18;

std::string listing_cell(const Name83& name, bool is_dir);

// Fails after the directory line with no_match when nothing matches, with
// path_not_found when the folder is missing or cannot be read; a drive that
// does not exist fails before anything is written.
Result<void> write_listing(DriveTable& drives, std::string_view pattern, TextSink& out);

}  // namespace dos
