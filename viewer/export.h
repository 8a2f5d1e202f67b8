// luxo --export=OUT FILE [--force]: writes the picture in FILE, as the
// engine unpacks and shows it, to OUT as a PBM (P4, 1 = black ink) when OUT
// ends in ".pbm" or as a 1-bit grayscale PNG when it ends in ".png".
#pragma once

#include <string>

namespace viewer {

enum class ExportOverwrite { refuse, allow };

// Reads FILE (its first 65,534 bytes count, as for the viewer's loads),
// loads it through the engine into two fresh buffers and writes OUT through
// a temporary file, never replacing an existing OUT unless overwrite is
// allow (--force). Returns the exit status: 0 when OUT is written; 2 (a
// usage error) after a one-line message on stderr when OUT has no known
// extension; 1 after one when OUT exists or cannot be written, or when FILE
// is missing, unreadable or not a regular file, leaving no
// partial OUT behind. Needs no screen: call it before the platform starts
// a display, or instead of the viewer's interactive flow.
int run_export(const std::string& out_path, const std::string& in_path, ExportOverwrite overwrite);

}  // namespace viewer
