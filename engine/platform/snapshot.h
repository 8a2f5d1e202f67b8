// Snapshots of the emulated screen: video memory as it is, the screen as
// text, and a picture at the screen's native resolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/format/image.h"
#include "engine/platform/video.h"
#include "engine/util/result.h"

namespace platform {

// The screen in its colours: 640 x 200 (text and two-colour) or 320 x 200
// (four-colour), 3 channels (r, g, b).
format::Image render_screen(const Video& video);

// The text form: the header line and, for the text screen, its 25 rows.
std::string snapshot_text(const Video& video, int beeps);

// Writes DIR/NAME.vram, NAME.txt and NAME.png.
util::Result<void, std::string> write_snapshot(const std::string& dir, const std::string& name,
                                               const Video& video, int beeps);

// Creates the folder when missing and checks that files can be written in it.
util::Result<void, std::string> prepare_snapshot_dir(const std::string& dir);

}  // namespace platform
