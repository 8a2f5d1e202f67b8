// A backend presents the emulated machine to a person (or to nobody) and is
// a source of keys. It holds no emulation logic: headless, window and
// terminal all show the same emulated state.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/keyboard.h"
#include "engine/platform/video.h"
#include "engine/util/result.h"

namespace platform {

class Backend {
 public:
  virtual ~Backend() = default;

  // Called at step boundaries, at most every few thousand steps, and always
  // when the program polls an empty keyboard (`waiting` true). The backend
  // presents the screen if video memory or the cursor changed, and pushes
  // the keys the user typed into `keyboard`. While waiting it may sleep
  // briefly so that a polling program does not burn a core. Returns false
  // when the user closed the display and the program should end.
  virtual bool pump(const Video& video, Keyboard& keyboard, bool waiting) = 0;

  // Once pump has returned false: the status the program ends with, 0 when
  // the user closed the display, 128 + N when signal N asked it to end.
  virtual int exit_status() const { return 0; }

  // Sounds a tone and returns when it has ended (ticks of 1/18.2 s).
  virtual void tone(int freq_hz, int ticks) = 0;

  // The program shows the picture of this file ("RINGS.MAC") from now on;
  // an empty name: it shows none any more. A window names the file in its
  // title after the program's name, and its mouse wheel types Up and Down
  // while a picture is shown; other backends have no use for it.
  virtual void set_viewed_file(std::string_view file_name) { (void)file_name; }

  // The host files the user dropped on the display since the last call
  // (a window takes drag and drop), oldest first; none for the others.
  virtual std::vector<std::string> take_dropped_files() { return {}; }

  // The program is ending: restore whatever the backend changed.
  virtual void shutdown() {}

  // How many steps may pass between pump calls while the program is busy.
  virtual int pump_interval_steps() const { return 4096; }

  // True for a backend with no user behind it: a program that waits for a
  // key with nothing left to type has then finished.
  virtual bool ends_when_idle() const { return false; }
};

// A backend that cannot start gives a one-line reason.
using BackendResult = util::Result<std::unique_ptr<Backend>, std::string>;

}  // namespace platform
