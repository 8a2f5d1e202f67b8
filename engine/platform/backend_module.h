// Both sides of the C boundary to a display module (display_module.h).
// The module side wraps the module's own Backend in the table of C
// functions; the program side wraps the table in a Backend. What a call
// needs crosses as C types: the options as numbers, the screen as a
// luxo_screen that the module copies into a Video of its own, the keyboard
// as callbacks into the program's, names and paths as bytes and a length.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host/program_module.h"
#include "engine/platform/backend.h"
#include "engine/platform/display_module.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/options.h"
#include "engine/platform/signal_owner.h"
#include "engine/platform/video.h"

// A started display in the module: its backend, and its copies of the
// program's screen (as of the last pump, which the backend may keep
// pointing at) and keyboard.
struct luxo_display {
  std::unique_ptr<platform::Backend> backend;
  platform::Video screen;
  platform::Keyboard keyboard;
};

namespace platform {

inline luxo_display_options module_options(const Options& options) {
  luxo_display_options out{};
  out.scale = options.scale;
  out.scaling = static_cast<int>(options.scaling);
  out.terminal_graphics = static_cast<int>(options.terminal_graphics);
  out.terminal_cells = static_cast<int>(options.terminal_cells);
  out.scripted = options.keys.has_value() || options.keys_file.has_value();
  return out;
}

// The module's view of the options: what the displays read of them.
inline Options options_from_module(const luxo_display_options& in) {
  Options options;
  options.scale = in.scale;
  options.scaling = static_cast<Scaling>(in.scaling);
  options.terminal_graphics = static_cast<TerminalGraphics>(in.terminal_graphics);
  options.terminal_cells = static_cast<TerminalCells>(in.terminal_cells);
  if (in.scripted) options.keys = std::string();
  return options;
}

// ---- The module's side ----

namespace module_side {

inline void copy_failure(const std::string& reason, char* failure, std::size_t failure_size) {
  if (failure_size == 0) return;
  const std::size_t length = std::min(reason.size(), failure_size - 1);
  std::memcpy(failure, reason.data(), length);
  failure[length] = '\0';
}

template <BackendResult (*Start)(const Options&)>
luxo_display* start(const luxo_display_options* options, char* failure, std::size_t failure_size) {
  BackendResult started = Start(options_from_module(*options));
  if (!started) {
    copy_failure(started.error(), failure, failure_size);
    return nullptr;
  }
  auto* display = new luxo_display;
  display->backend = std::move(started.value());
  return display;
}

inline int pump(luxo_display* display, const luxo_screen* screen, const luxo_keyboard* keyboard,
                int waiting) {
  display->screen.copy_module_screen(*screen);
  display->keyboard.forward_to(keyboard);
  const bool open = display->backend->pump(display->screen, display->keyboard, waiting != 0);
  display->keyboard.forward_to(nullptr);
  return open;
}

inline int exit_status(luxo_display* display) {
  return display->backend->exit_status();
}

inline void tone(luxo_display* display, int freq_hz, int ticks) {
  display->backend->tone(freq_hz, ticks);
}

inline void set_viewed_file(luxo_display* display, const char* name, std::size_t length) {
  display->backend->set_viewed_file(std::string_view(name, length));
}

inline void take_dropped_files(luxo_display* display, luxo_take_path take, void* context) {
  for (const std::string& path : display->backend->take_dropped_files())
    take(context, path.data(), path.size());
}

inline void shutdown(luxo_display* display) {
  display->backend->shutdown();
}

inline int pump_interval_steps(luxo_display* display) {
  return display->backend->pump_interval_steps();
}

inline int ends_when_idle(luxo_display* display) {
  return display->backend->ends_when_idle();
}

inline void destroy(luxo_display* display) {
  delete display;
}

template <bool (*Present)()>
int present() {
  return Present();
}

}  // namespace module_side

// The table a module's entry function returns: its backend started by
// Start, and Present (or null) for whether there is a display to show.
template <BackendResult (*Start)(const Options&), bool (*Present)()>
const luxo_display_module* module_table() {
  int (*present)() = nullptr;
  if constexpr (Present != nullptr) present = &module_side::present<Present>;
  static const luxo_display_module table = {
      LUXO_DISPLAY_MODULE_VERSION,   present,
      &module_side::start<Start>,    &module_side::pump,
      &module_side::exit_status,     &module_side::tone,
      &module_side::set_viewed_file, &module_side::take_dropped_files,
      &module_side::shutdown,        &module_side::pump_interval_steps,
      &module_side::ends_when_idle,  &module_side::destroy,
      &connect_signal_owner,
  };
  return &table;
}

// ---- The program's side ----

// A display of a module, as a Backend of the program.
class ModuleBackend final : public Backend {
 public:
  ModuleBackend(const luxo_display_module& module, luxo_display* display)
      : module_(module), display_(display) {}
  ~ModuleBackend() override { module_.destroy(display_); }
  ModuleBackend(const ModuleBackend&) = delete;
  ModuleBackend& operator=(const ModuleBackend&) = delete;

  bool pump(const Video& video, Keyboard& keyboard, bool waiting) override {
    const luxo_screen screen = video.module_screen();
    const luxo_keyboard keys{&keyboard, &push_key, &keyboard_empty, &trap_due};
    return module_.pump(display_, &screen, &keys, waiting) != 0;
  }
  int exit_status() const override { return module_.exit_status(display_); }
  void tone(int freq_hz, int ticks) override { module_.tone(display_, freq_hz, ticks); }
  void set_viewed_file(std::string_view file_name) override {
    module_.set_viewed_file(display_, file_name.data(), file_name.size());
  }
  std::vector<std::string> take_dropped_files() override {
    std::vector<std::string> paths;
    module_.take_dropped_files(display_, &take_path, &paths);
    return paths;
  }
  void shutdown() override { module_.shutdown(display_); }
  int pump_interval_steps() const override { return module_.pump_interval_steps(display_); }
  bool ends_when_idle() const override { return module_.ends_when_idle(display_) != 0; }

 private:
  static void push_key(void* keyboard, uint8_t ch, uint8_t scan) {
    static_cast<Keyboard*>(keyboard)->push(Key{ch, scan});
  }
  static int keyboard_empty(void* keyboard) { return static_cast<Keyboard*>(keyboard)->empty(); }
  static int trap_due(void* keyboard) { return static_cast<Keyboard*>(keyboard)->trap_due(); }
  static void take_path(void* paths, const char* path, std::size_t length) {
    static_cast<std::vector<std::string>*>(paths)->emplace_back(path, length);
  }

  const luxo_display_module& module_;
  luxo_display* display_;
};

// The module whose entry function is `entry`, when it is one of this build
// (null, with the reason in *failure, when it is not).
inline const luxo_display_module* checked_module(luxo_display_module_entry entry,
                                                 std::string* failure) {
  const luxo_display_module* module = entry ? entry() : nullptr;
  if (!module || module->version != LUXO_DISPLAY_MODULE_VERSION) {
    *failure = "its module belongs to another build";
    return nullptr;
  }
  module->connect_signal_owner(program_signal_owner());
  return module;
}

// Opens the display module `file_name` (the window's, the terminal's),
// whose entry point is `entry_name`: its table when it is one of this build
// and, with `needs_present`, has the function that says whether a display
// is there. `kind` names it in the reason there is none ("a window module").
inline host::ModuleTable<luxo_display_module> open_display_module(const std::string& file_name,
                                                                  const char* entry_name,
                                                                  std::string_view kind,
                                                                  bool needs_present) {
  return host::open_module_table<luxo_display_module, luxo_display_module_entry>(
      file_name, entry_name, kind,
      [needs_present](luxo_display_module_entry entry,
                      std::string& failure) -> const luxo_display_module* {
        const luxo_display_module* module = checked_module(entry, &failure);
        return module && needs_present && !module->present ? nullptr : module;
      });
}

// Starts the display through the module (null: there is none, for the
// reason `module_failure`), or says why it cannot start. `display` names
// it in messages ("window", "terminal").
inline BackendResult start_module_backend(const luxo_display_module* module,
                                          const std::string& module_failure, const char* display,
                                          const Options& options) {
  if (!module)
    return util::fail(std::string("the ") + display + " display cannot start (" + module_failure +
                      ")");
  const luxo_display_options choices = module_options(options);
  char failure[512] = {};
  luxo_display* started = module->start(&choices, failure, sizeof failure);
  if (!started) return util::fail(std::string(failure));
  return BackendResult(std::unique_ptr<Backend>(std::make_unique<ModuleBackend>(*module, started)));
}

}  // namespace platform
