// The window backend: shows the emulated screen in a window, takes the keys
// typed into it and sounds the speaker. It only presents the emulated
// state; every rule of the machine lives in the platform layer. Built into
// the window module, which the engine opens only when a window is wanted.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/backends/window/frame.h"
#include "engine/backends/window/keymap.h"
#include "engine/backends/window/speaker.h"
#include "engine/backends/window/typematic.h"
#include "engine/backends/window/window.h"
#include "engine/backends/window/window_module.h"
#include "engine/backends/window/x11_manager.h"
#include "engine/format/png_writer.h"
#include "engine/host/host_files.h"
#include "engine/platform/backend_module.h"
#include "engine/platform/signal_owner.h"
#include "engine/platform/snapshot.h"

namespace platform::sdl {
namespace {

// The cursor is on for 8 frames and off for 8, as the adapter blinks it.
constexpr uint64_t k_blink_phase_ms = 133;
// While a key script runs, its delays are counted in polls of the keyboard,
// and a program that polls between pieces of work it shows is taken as
// waiting too: then it sleeps no longer than this between polls.
constexpr uint64_t k_short_wait_ms = 5;
// Otherwise it sleeps until an event or the next thing that falls due; this
// bound only keeps a lost wake-up from stalling the program for good.
constexpr uint64_t k_idle_wait_ms = 1000;
// PrintScreen's confirmation: one short beep.
constexpr int k_shot_beep_hz = 600;
constexpr int k_shot_beep_ticks = 2;
// The longest run of names tried for a fresh screen file.
constexpr int k_shot_names = 10000;

// One turn of the wheel types no more keys than this, however far it went.
constexpr int k_wheel_keys_at_most = 8;

// The mouse pointer hides over the window after this long without moving.
constexpr uint64_t k_pointer_idle_ms = 2000;
// While the program is busy, events are looked at no more often than this,
// however fast it reaches its step boundaries.
constexpr uint64_t k_busy_pump_ms = 2;

// SIGINT and SIGTERM end the program through its own exit, like closing the
// window, and its status says which signal it was. SDL installs no handlers
// (SDL_HINT_NO_SIGNAL_HANDLERS), nor could it put back, when it quits, one
// it replaced: the program's owner of the ending signals
// (engine/platform/signal_owner.h) calls this action, which only notes the
// signal, and the event pump ends the run when it sees the note.
volatile sig_atomic_t g_ending_signal = 0;
int g_quit_action = -1;

void on_quit_signal(int signal_number) {
  g_ending_signal = signal_number;
}

void catch_quit_signals() {
  if (g_quit_action < 0) g_quit_action = signal_owner().add(&on_quit_signal, 1);
}

// Once the window is gone, the signals end the program again.
void release_quit_signals() {
  if (g_quit_action >= 0) signal_owner().remove(g_quit_action);
  g_quit_action = -1;
}

// What the window shows now, to tell whether the screen has changed.
class ShownScreen {
 public:
  // Anything but the blink phase: the frame must be built again.
  bool content_differs(const Video& video) const {
    return !valid_ || video.generation() != generation_ || video.mode() != mode_ ||
           video.background() != background_ || video.palette() != palette_ ||
           cursor_blinks(video) != cursor_shown_ ||
           (cursor_shown_ &&
            (video.cursor_row() != row_ || video.cursor_column() != column_ ||
             video.cursor_first_line() != first_ || video.cursor_last_line() != last_)) ||
           std::memcmp(video.memory().data(), memory_.data(), memory_.size()) != 0;
  }
  bool cursor_on() const { return cursor_on_; }

  void remember(const Video& video, bool cursor_on) {
    valid_ = true;
    generation_ = video.generation();
    mode_ = video.mode();
    background_ = video.background();
    palette_ = video.palette();
    cursor_shown_ = cursor_blinks(video);
    cursor_on_ = cursor_on;
    row_ = video.cursor_row();
    column_ = video.cursor_column();
    first_ = video.cursor_first_line();
    last_ = video.cursor_last_line();
    std::memcpy(memory_.data(), video.memory().data(), memory_.size());
  }

 private:
  bool valid_ = false;
  uint64_t generation_ = 0;
  ScreenMode mode_ = ScreenMode::text;
  int background_ = 0, palette_ = 0;
  bool cursor_shown_ = false, cursor_on_ = false;
  int row_ = 0, column_ = 0, first_ = 0, last_ = 0;
  std::array<uint8_t, k_video_bytes> memory_{};
};

// The title while the picture of a file is shown: "luxo - RINGS.MAC". It
// stays ASCII: under X11 a program that never set a locale has a title with
// other characters refused for the name window managers read first.
std::string viewing_title(const std::string& program, std::string_view file_name) {
  if (file_name.empty()) return program;
  std::string title = program + " - ";
  for (const char c : file_name) title += c >= ' ' && c <= '~' ? c : '?';
  return title;
}

class SdlBackend final : public Backend {
 public:
  SdlBackend(std::unique_ptr<Window> window, std::string title, bool scripted)
      : window_(std::move(window)),
        speaker_(std::make_unique<Speaker>()),
        title_(std::move(title)),
        scripted_(scripted) {
    refresh_ms_ = window_->refresh_ms();
    pointer_hides_at_ = SDL_GetTicks64() + k_pointer_idle_ms;
  }
  ~SdlBackend() override { shutdown(); }

  bool pump(const Video& video, Keyboard& keyboard, bool waiting) override;
  void tone(int freq_hz, int ticks) override {
    if (speaker_) speaker_->tone(freq_hz, ticks);
  }
  void set_viewed_file(std::string_view file_name) override;
  std::vector<std::string> take_dropped_files() override { return std::exchange(dropped_, {}); }
  void shutdown() override;
  int exit_status() const override { return g_ending_signal ? 128 + g_ending_signal : 0; }

 private:
  void handle_event(const SDL_Event& event, Keyboard& keyboard);
  void handle_key_down(const SDL_KeyboardEvent& event, Keyboard& keyboard);
  void handle_text(const char* text, Keyboard& keyboard);
  void handle_wheel(const SDL_MouseWheelEvent& event, Keyboard& keyboard);
  void drain_events(Keyboard& keyboard);
  void present_if_due(const Video& video, uint64_t now);
  void hide_still_pointer(uint64_t now);
  void save_screen();
  uint32_t wait_ms(const Video& video, uint64_t now, bool still) const;

  std::unique_ptr<Window> window_;
  std::unique_ptr<Speaker> speaker_;
  Typematic typematic_;
  std::string title_;                 // the program's name
  bool viewing_ = false;              // a picture is shown: the wheel scrolls it
  std::vector<std::string> dropped_;  // files dropped on the window, not yet taken
  ShownScreen shown_;
  Frame base_;                      // the screen as shown, without the cursor
  bool scripted_ = false;           // keys come from a script as well as from the user
  uint64_t waited_generation_ = 0;  // the screen at the last wait
  uint32_t refresh_ms_ = 16;
  uint64_t last_present_ = 0;
  uint64_t last_busy_pump_ = 0;
  bool presented_ = false;
  bool dirty_ = true;     // the window needs drawing whatever the screen holds
  bool pending_ = false;  // a change waits for the next refresh
  bool closed_ = false;
  bool text_allowed_ = false;      // the text of the last key press is wanted
  int text_host_key_ = 0;          // the key that the next text comes from
  const Video* video_ = nullptr;   // the screen of the last pump
  uint64_t pointer_hides_at_ = 0;  // when the still pointer hides (0: hidden or never shown)
};

bool SdlBackend::pump(const Video& video, Keyboard& keyboard, bool waiting) {
  if (closed_ || !window_) return false;
  video_ = &video;
  uint64_t now = SDL_GetTicks64();
  if (!waiting && now < last_busy_pump_ + k_busy_pump_ms) return true;
  last_busy_pump_ = now;
  drain_events(keyboard);
  if (auto repeat = typematic_.due(now, keyboard.empty())) keyboard.push(*repeat);
  hide_still_pointer(now);
  present_if_due(video, now);
  // Sleep only while the program has nothing to act on.
  if (waiting && !closed_ && keyboard.empty() && !keyboard.trap_due()) {
    SDL_Event event;
    // A screen unchanged since the last wait: the program does nothing but
    // poll, and may sleep long.
    const bool still = video.generation() == waited_generation_;
    waited_generation_ = video.generation();
    const uint32_t timeout = wait_ms(video, now, still);
    if (timeout > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(timeout))) {
      handle_event(event, keyboard);
      drain_events(keyboard);
    }
    now = SDL_GetTicks64();
    if (auto repeat = typematic_.due(now, keyboard.empty())) keyboard.push(*repeat);
    hide_still_pointer(now);
    present_if_due(video, now);
  }
  return !closed_;
}

void SdlBackend::drain_events(Keyboard& keyboard) {
  SDL_Event event;
  while (!closed_ && SDL_PollEvent(&event)) handle_event(event, keyboard);
  if (g_ending_signal) closed_ = true;
}

void SdlBackend::handle_event(const SDL_Event& event, Keyboard& keyboard) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          typematic_.release_all();
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          dirty_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEMOTION:
      SDL_ShowCursor(SDL_ENABLE);
      pointer_hides_at_ = SDL_GetTicks64() + k_pointer_idle_ms;
      break;
    case SDL_KEYDOWN:
      handle_key_down(event.key, keyboard);
      break;
    case SDL_KEYUP:
      typematic_.release(event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      handle_text(event.text.text, keyboard);
      break;
    case SDL_DROPFILE:
      if (event.drop.file) dropped_.emplace_back(event.drop.file);
      SDL_free(event.drop.file);
      break;
    case SDL_MOUSEWHEEL:
      handle_wheel(event.wheel, keyboard);
      break;
    default:
      break;
  }
}

void SdlBackend::handle_key_down(const SDL_KeyboardEvent& event, Keyboard& keyboard) {
  text_allowed_ = false;
  // The host's own repeats, and their text, are ignored: the typematic
  // repeats the held key.
  if (event.repeat) return;
  typematic_.release_all();
  const SDL_Keycode sym = event.keysym.sym;
  const Uint16 mod = event.keysym.mod;
  if (sym == SDLK_PRINTSCREEN) {
    save_screen();
    return;
  }
  if (is_fullscreen_toggle(sym, mod)) {
    window_->toggle_fullscreen();
    dirty_ = true;
    return;
  }
  const KeyDown down = map_key_down(sym, mod);
  text_allowed_ = down.takes_text;
  text_host_key_ = event.keysym.scancode;
  if (down.key) {
    keyboard.push(*down.key);
    typematic_.press(*down.key, event.keysym.scancode, SDL_GetTicks64());
  }
}

void SdlBackend::handle_text(const char* text, Keyboard& keyboard) {
  if (!text_allowed_) return;
  text_allowed_ = false;
  const std::vector<Key> keys = map_text(text);
  for (const Key& key : keys) keyboard.push(key);
  if (!keys.empty()) typematic_.press(keys.back(), text_host_key_, SDL_GetTicks64());
}

// While a picture is shown, each notch of the wheel is one Up (away from
// the user) or Down key, as the picture scrolls with those keys; elsewhere
// the wheel does nothing. Sideways turns are ignored.
void SdlBackend::handle_wheel(const SDL_MouseWheelEvent& event, Keyboard& keyboard) {
  if (!viewing_) return;
  int notches = event.y;
  if (event.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  const Key key = extended_key(notches > 0 ? scan::up : scan::down);
  for (int i = std::min(std::abs(notches), k_wheel_keys_at_most); i > 0; --i) keyboard.push(key);
}

void SdlBackend::set_viewed_file(std::string_view file_name) {
  viewing_ = !file_name.empty();
  if (window_) window_->set_title(viewing_title(title_, file_name));
}

void SdlBackend::present_if_due(const Video& video, uint64_t now) {
  const bool cursor_on = cursor_blinks(video) && (now / k_blink_phase_ms) % 2 == 0;
  const bool content = shown_.content_differs(video);
  const bool blink = cursor_on != shown_.cursor_on();
  if (!dirty_ && !content && !blink) {
    pending_ = false;
    return;
  }
  // At most one present a display refresh: a program that draws for a long
  // time shows its progress without spending its time presenting.
  if (presented_ && now < last_present_ + refresh_ms_) {
    pending_ = true;
    return;
  }
  if (content) {
    base_ = build_frame(video, false);
    window_->upload(base_);
  }
  // A blink only redraws the cursor's cell.
  if (cursor_blinks(video) && (content || blink))
    window_->upload(cursor_patch(video, base_, cursor_on));
  window_->show(dirty_);
  shown_.remember(video, cursor_on);
  last_present_ = now;
  presented_ = true;
  dirty_ = false;
  pending_ = false;
}

// PrintScreen: the screen as a snapshot shows it, in a PNG file of a fresh
// name in the current folder, confirmed by a beep. A file that cannot be
// written is only reported, in a line of the program's like its others.
void SdlBackend::save_screen() {
  if (!video_) return;
  const format::Image image = render_screen(*video_);
  const auto png = format::encode_png_rgb(image.width, image.height, image.samples);
  if (!png) return host::print_error(title_ + ": " + png.error());
  for (int number = 1; number < k_shot_names; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "screen-%04d.png", number);
    if (host::exists(name)) continue;
    const auto written = host::write_file(name, *png, host::Overwrite::refuse);
    if (!written && host::exists(name)) continue;  // taken meanwhile: try the next
    if (!written) return host::print_error(title_ + ": " + written.error());
    tone(k_shot_beep_hz, k_shot_beep_ticks);
    return;
  }
}

// A pointer left still over the picture only hides it.
void SdlBackend::hide_still_pointer(uint64_t now) {
  if (!pointer_hides_at_ || now < pointer_hides_at_) return;
  SDL_ShowCursor(SDL_DISABLE);
  pointer_hides_at_ = 0;
}

// How long to sleep on the event queue: until a present, a cursor blink or a
// key repeat falls due (a few milliseconds at most while a script runs or
// the program changes the screen between its polls).
uint32_t SdlBackend::wait_ms(const Video& video, uint64_t now, bool still) const {
  uint64_t until = now + (scripted_ || !still ? k_short_wait_ms : k_idle_wait_ms);
  if (pending_) until = std::min(until, last_present_ + refresh_ms_);
  if (cursor_blinks(video))
    until = std::min(until, (now / k_blink_phase_ms + 1) * k_blink_phase_ms);
  if (auto repeat = typematic_.next_due_ms()) until = std::min(until, *repeat);
  if (pointer_hides_at_) until = std::min(until, pointer_hides_at_);
  return until > now ? static_cast<uint32_t>(until - now) : 0;
}

void SdlBackend::shutdown() {
  if (!window_) return;
  speaker_.reset();
  window_.reset();
  release_quit_signals();
  SDL_Quit();
}

std::string window_title() {
#if defined(__GLIBC__)
  if (program_invocation_short_name && *program_invocation_short_name)
    return program_invocation_short_name;
#endif
  return "PC";
}

// Starts SDL's video on a window system a person looks at. SDL would fall
// back to an invisible off-screen display; that is no display here. On X11
// and Wayland a display is there only when its variable names one.
std::string start_video() {
  // A driver the user chose through SDL's own variable is taken as it is.
  if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen) {
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? std::string() : SDL_GetError();
  }
#if defined(__unix__) && !defined(__APPLE__)
  std::string failure = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  for (const auto& [driver, variable] :
       {std::pair("x11", "DISPLAY"), std::pair("wayland", "WAYLAND_DISPLAY")}) {
    const char* name = std::getenv(variable);
    if (!name || !*name) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return {};
    failure = std::string("cannot reach ") + variable + "=" + name;
  }
  return failure;
#else
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SDL_GetError();
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (driver != "offscreen" && driver != "dummy") return {};
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return "only an off-screen display";
#endif
}

bool window_display_present() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (!start_video().empty()) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

BackendResult start_window_backend(const Options& options) {
  SDL_SetMainReady();
  // A program that waits at a menu should not keep the screen saver away,
  // nor turn off the desktop's compositor as a game would.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (std::getenv("DISPLAY")) tolerate_vanished_windows();
  if (const std::string failure = start_video(); !failure.empty())
    return util::fail("no graphical display (" + failure + ")");
  catch_quit_signals();
  const std::string title = window_title();
  auto window = Window::open(title, options.scale, options.scaling);
  if (!window) {
    release_quit_signals();
    SDL_Quit();
    return util::fail(window.error());
  }
  SDL_StartTextInput();
  return BackendResult(std::unique_ptr<Backend>(
      new SdlBackend(std::move(window.value()), title,
                     options.keys.has_value() || options.keys_file.has_value())));
}

}  // namespace
}  // namespace platform::sdl

// The module's entry points, the only symbols it exports.
extern "C" {

__attribute__((visibility("default"))) const luxo_display_module* luxo_window_display_module(void) {
  return platform::module_table<platform::sdl::start_window_backend,
                                platform::sdl::window_display_present>();
}

}  // extern "C"
