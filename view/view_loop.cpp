#include "view/view_loop.h"

#include <optional>
#include <string>
#include <string_view>

#include "engine/display/layout.h"
#include "view/help_screens.h"
#include "view/notes.h"
#include "view/screens.h"

namespace viewer {
namespace {

namespace layout = engine::layout;
namespace scan = platform::scan;

// The keys that step through several files: Space and Backspace.
constexpr uint8_t k_next_key = ' ';
constexpr uint8_t k_previous_key = 8;

bool is_any_of(const KeyCode& key, std::string_view chars) {
  for (char c : chars) {
    if (key.is(static_cast<uint8_t>(c))) return true;
  }
  return false;
}

// The name of a file without its drive and folders.
std::string_view bare_name(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The name a window's title shows for the file of a DOS path: the host
// file's own name ("my picture with spaces.MAC", not "MYPICT~1.MAC").
std::string shown_name(platform::Platform& platform, std::string_view path) {
  if (auto host_name = platform.dos().host_name_of(path)) return *host_name;
  return std::string(bare_name(path));
}

class ViewLoop {
 public:
  ViewLoop(const ViewContext& context, const ViewSettings& settings)
      : context_(context), settings_(settings), video_(context.platform.video()) {}

  ViewEnd run();

 private:
  bool& colour_flag() {
    return orientation_ == 'P' ? four_colour_portrait_ : four_colour_landscape_;
  }
  bool colour_active() const {
    return orientation_ == 'P' ? four_colour_portrait_ : four_colour_landscape_;
  }

  std::optional<KeyCode> wait();
  std::optional<ViewEnd> dispatch(KeyCode& key);
  std::optional<ViewEnd> pass_help(KeyCode& key);
  void switch_orientation();
  void restore_view_screen();
  void send(const KeyCode& key);
  void call_engine();

  const ViewContext& context_;
  const ViewSettings& settings_;
  platform::Video& video_;

  char orientation_ = 'P';
  bool four_colour_portrait_ = false;
  bool four_colour_landscape_ = false;
  uint8_t screen_mode_value_ = layout::k_screen_two_colour;
  bool landscape_note_shown_ = false;
  uint8_t engine_status_ = layout::k_status_done;
};

ViewEnd ViewLoop::run() {
  landscape_note_shown_ = false;
  set_two_colour_screen(video_);
  context_.keys.flush_keys();  // keys typed during loading are dropped
  engine_status_ = layout::k_status_done;
  four_colour_portrait_ = false;
  four_colour_landscape_ = false;
  orientation_ = 'P';
  screen_mode_value_ = layout::k_screen_two_colour;
  call_engine();  // the load command
  while (true) {
    if (context_.keys.ending()) return ViewEnd::stopped;
    KeyCode key;
    if (engine_status_ == layout::k_status_not_a_command) {
      context_.keys.beep();
      key = KeyCode::character('D');
    } else {
      auto next = wait();
      if (!next) return ViewEnd::stopped;
      key = *next;
    }
    if (auto end = dispatch(key)) return *end;
    send(key);
    call_engine();
  }
}

std::optional<KeyCode> ViewLoop::wait() {
  while (true) {
    if (context_.keys.ending()) return std::nullopt;
    if (settings_.stop_requested && settings_.stop_requested()) return std::nullopt;
    if (KeyCode key = context_.keys.poll_key(); !key.empty()) return key;
  }
}

// The keys that end the view, and the help, whose closing key is
// dispatched anew. Returns the end of the view, if any.
std::optional<ViewEnd> ViewLoop::pass_help(KeyCode& key) {
  while (true) {
    if (key.is(platform::chars::escape) || key.is(platform::chars::enter)) return ViewEnd::leave;
    if (key.is('R')) return ViewEnd::reload_requested;
    if (settings_.browse && (key.is(k_next_key) || key.is(k_previous_key))) {
      const int step = key.is(k_next_key) ? 1 : -1;
      if (settings_.browse(step)) return step > 0 ? ViewEnd::next_file : ViewEnd::previous_file;
      context_.keys.beep();
      key = KeyCode::character('D');
      return std::nullopt;
    }
    if (!key.is_scan(scan::f1) && !key.is_scan(scan::f8)) return std::nullopt;
    if (colour_active()) {
      // The four-colour screen has only 40 columns: the help goes on the
      // text screen, and the picture comes back with the next command.
      set_text_screen(video_);
      show_help(video_);
      key = context_.keys.wait_key();
      set_four_colour_screen(video_);
    } else {
      show_help(video_);
      auto next = wait();
      if (!next) return ViewEnd::stopped;
      key = *next;
    }
  }
}

std::optional<ViewEnd> ViewLoop::dispatch(KeyCode& key) {
  if (auto end = pass_help(key)) return end;
  // The engine draws the view again; the display is shown anew as well.
  if (key.is('D')) video_.request_repaint();
  if (key.is_scan(scan::ins) || key.is_scan(scan::del)) {
    // A decoy screen hides the picture: the title no longer names it.
    context_.platform.set_viewed_file({});
    show_boss_screen(context_.platform, context_.keys,
                     key.is_scan(scan::ins) ? BossScreen::prompt : BossScreen::parity_error);
    context_.platform.set_viewed_file(shown_name(context_.platform, context_.file_name));
    restore_view_screen();
    key = KeyCode::character('D');
  } else if (key.is_scan(scan::alt_d) && settings_.dump) {
    settings_.dump();
    restore_view_screen();
    key = KeyCode::character('D');
  }
  if (key.is('I')) {
    show_note(video_, k_invert_note);
  } else if (key.is('M')) {
    show_note(video_, k_reflect_note);
  } else if (key.is('Z')) {
    show_note(video_, k_smooth_note);
  } else if (key.is('P')) {
    // A second P leaves the screen alone: the engine steps to the next
    // colorization.
    if (!colour_active()) {
      set_four_colour_screen(video_);
      colour_flag() = true;
      screen_mode_value_ = layout::k_screen_four_colour;
    }
  } else if (is_any_of(key, "VHSTN")) {
    if (colour_active()) {
      set_two_colour_screen(video_);
      colour_flag() = false;
    }
    screen_mode_value_ = layout::k_screen_two_colour;
  } else if (key.is('L')) {
    switch_orientation();
  }
  return std::nullopt;
}

// Each orientation keeps its own screen choice; the note is shown at the
// first L after a load only, since only then is the landscape view built.
void ViewLoop::switch_orientation() {
  const bool was_colour = colour_active();
  orientation_ = orientation_ == 'P' ? 'L' : 'P';
  if (colour_active() != was_colour) {
    if (colour_active()) {
      set_four_colour_screen(video_);
      screen_mode_value_ = layout::k_screen_four_colour;
    } else {
      set_two_colour_screen(video_);
      screen_mode_value_ = layout::k_screen_two_colour;
    }
  }
  if (!landscape_note_shown_) {
    show_note(video_, k_landscape_note);
    landscape_note_shown_ = true;
  }
}

void ViewLoop::restore_view_screen() {
  video_.show_cursor(false);
  if (colour_active()) {
    set_four_colour_screen(video_);
  } else {
    set_two_colour_screen(video_);
  }
}

void ViewLoop::send(const KeyCode& key) {
  engine::Buffer& control = context_.bitmap_buffer;
  control[layout::k_request] = layout::k_request_command;
  control[layout::k_key_kind] = key.kind();
  control[layout::k_key_value] = key.value();
  control[layout::k_screen_kind] = screen_mode_value_;
}

void ViewLoop::call_engine() {
  engine::engine_call(context_.file_buffer, context_.bitmap_buffer, video_.memory());
  video_.touch();
  engine_status_ = context_.bitmap_buffer[layout::k_status];
}

// Tells the backend which file is on view for as long as the view lasts.
class ViewedFile {
 public:
  ViewedFile(platform::Platform& platform, std::string_view path) : platform_(platform) {
    platform_.set_viewed_file(shown_name(platform_, path));
  }
  ~ViewedFile() { platform_.set_viewed_file({}); }
  ViewedFile(const ViewedFile&) = delete;
  ViewedFile& operator=(const ViewedFile&) = delete;

 private:
  platform::Platform& platform_;
};

}  // namespace

ViewEnd view_picture(const ViewContext& context, const ViewSettings& settings) {
  const ViewedFile viewed(context.platform, context.file_name);
  ViewLoop loop(context, settings);
  return loop.run();
}

}  // namespace viewer
