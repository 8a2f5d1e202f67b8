// The viewing loop: shows a loaded picture and turns keys into display
// engine commands, choosing the two-colour or the four-colour screen for
// each orientation, with the key help, the decoy screens and the notes.
//
// Programs that view pictures share it; what differs between them is in
// ViewSettings and in the KeyInput they pass.
#pragma once

#include <functional>
#include <string_view>

#include "engine/display/engine.h"
#include "engine/platform/platform.h"
#include "view/key_input.h"

namespace viewer {

enum class ViewEnd {
  leave,             // ESC or RETURN
  reload_requested,  // R: read the file again and view it anew
  stopped,           // stop_requested answered true before a wait, or the
                     // end of the program was requested
  next_file,         // Space, when browse allows it
  previous_file,     // Backspace, when browse allows it
};

// What the loop works on. The buffers stay the caller's for its whole run.
struct ViewContext {
  platform::Platform& platform;
  KeyInput& keys;
  engine::Buffer& file_buffer;
  engine::Buffer& bitmap_buffer;
  // The picture's file, a bare name or a DOS path: while the view lasts the
  // backend is told its name (a window shows it in its title).
  std::string_view file_name;
};

struct ViewSettings {
  // Tested each time the loop is about to wait for the next key (also after
  // the help drawn over the picture); true ends the view at once. The waits
  // of the decoy screens and of the help on the text screen do not test it.
  std::function<bool()> stop_requested;
  // Alt-D runs this hook (the image dump) and the picture is then restored
  // and redrawn; without a hook Alt-D goes to the engine like any other
  // key, which answers that it is not a command.
  std::function<void()> dump;
  // With several files to view: asked at Space (+1) and Backspace (-1)
  // whether there is a file in that direction; yes ends the view with
  // next_file or previous_file, no beeps. Without it both keys go to the
  // engine.
  std::function<bool(int)> browse;
};

// Runs one view. The control block must hold the load command that
// read_picture prepared: the loop's first engine call is that load. The
// screen is left as the view ends (the picture in its graphics mode).
ViewEnd view_picture(const ViewContext& context, const ViewSettings& settings = {});

}  // namespace viewer
