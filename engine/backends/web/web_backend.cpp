// The browser backend. The program runs unchanged on the page's thread:
// Emscripten's Asyncify lets pump() give the browser its turn (to draw, to
// deliver key events) by sleeping, and resumes the program afterwards. The
// page's side (web/luxo-page.js) keeps the key queue, draws the canvas and
// plays the tones; these functions reach it through Module.luxoWeb.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "engine/backends/web/web_display.h"
#include "engine/backends/web/web_screen.h"
#include "engine/platform/cp437.h"

namespace platform::web {
namespace {

// clang-format off
EM_JS(void, page_draw, (const uint8_t* rgba, int width, int height), {
  Module.luxoWeb.draw(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, page_cursor, (int shown, int x, int y, int lines, int rgb), {
  Module.luxoWeb.cursor(shown != 0, x, y, lines, rgb);
});
EM_JS(int, page_next_key, (int paced_allowed), {
  return Module.luxoWeb.nextKey(paced_allowed != 0);
});
EM_JS(void, page_waiting, (int waiting), {
  Module.luxoWeb.waiting(waiting != 0);
});
EM_JS(void, page_tone, (int freq_hz, int ms), {
  Module.luxoWeb.tone(freq_hz, ms);
});
EM_JS(void, page_ended, (), {
  Module.luxoWeb.ended();
});
// Sleeps until the page has a key or ms have passed. The program is woken
// as Emscripten wakes it from its own sleep, so that a program that ends
// meanwhile ends quietly (an asyncify import: cmake/web.cmake).
EM_JS(void, page_wait_for_key, (int ms), {
  Asyncify.handleSleep(function(wake_up) {
    Module.luxoWeb.waitForKey(ms, function() { callUserCallback(wake_up); });
  });
});
// clang-format on

// What page_next_key returns: nothing, a PC key (character and scan code
// with the first flag), Alt or Ctrl with the ASCII letter, digit, '-' or '='
// of its key, or else a typed Unicode character.
constexpr int k_no_key = -1;
constexpr int k_pc_key_flag = 1 << 24;
constexpr int k_alt_flag = 1 << 25;
constexpr int k_ctrl_flag = 1 << 26;

std::optional<Key> alt_key(char c) {
  if (c >= 'a' && c <= 'z') return extended_key(character_key(static_cast<uint8_t>(c)).scan);
  if (c >= '1' && c <= '9') return extended_key(static_cast<uint8_t>(scan::alt_1 + (c - '1')));
  if (c == '0') return extended_key(scan::alt_1 + 9);
  if (c == '-') return extended_key(scan::alt_minus);
  if (c == '=') return extended_key(scan::alt_equals);
  return std::nullopt;
}

// A key code from the page as the BIOS would deliver it.
std::optional<Key> page_key(int code) {
  if (code & k_pc_key_flag) {
    return Key{static_cast<uint8_t>((code >> 8) & 0xFF), static_cast<uint8_t>(code & 0xFF)};
  }
  if (code & k_alt_flag) return alt_key(static_cast<char>(code & 0x7F));
  if (code & k_ctrl_flag) {
    const char c = static_cast<char>(code & 0x7F);
    if (c < 'a' || c > 'z') return std::nullopt;
    return Key{static_cast<uint8_t>(c - 'a' + 1), character_key(static_cast<uint8_t>(c)).scan};
  }
  uint8_t ch = 0;
  if (code >= 32 && code != 127 && unicode_to_cp437(static_cast<char32_t>(code), ch))
    return character_key(ch);
  return std::nullopt;
}

// While the program is busy, the browser gets its turn this often.
constexpr double k_busy_yield_ms = 40;
// While it waits, it sleeps until a key comes or this long has passed; an
// unchanged screen lets the sleep grow, so an idle page wakes a few times a
// second, while a program that animates between its polls keeps its pace.
constexpr int k_first_wait_ms = 5;
constexpr int k_longest_wait_ms = 500;

class WebBackend final : public Backend {
 public:
  bool pump(const Video& video, Keyboard& keyboard, bool waiting) override {
    const double now = emscripten_get_now();
    if (!waiting && now < last_yield_ + k_busy_yield_ms) {
      take_keys(keyboard, false);
      return true;
    }
    const bool changed = present(video);
    take_keys(keyboard, waiting);
    if (!waiting) {
      last_yield_ = now;
      emscripten_sleep(0);
      take_keys(keyboard, false);
      return true;
    }
    if (changed) wait_ms_ = k_first_wait_ms;
    if (keyboard.empty() && !keyboard.trap_due()) {
      page_waiting(1);
      page_wait_for_key(wait_ms_);
      page_waiting(0);
      wait_ms_ = std::min(wait_ms_ * 2, k_longest_wait_ms);
      last_yield_ = emscripten_get_now();
      take_keys(keyboard, true);
    }
    if (!keyboard.empty()) wait_ms_ = k_first_wait_ms;
    return true;
  }

  void tone(int freq_hz, int ticks) override {
    const int ms = static_cast<int>(ticks * 1000.0 / 18.2065 + 0.5);
    page_tone(freq_hz, ms);
    if (ms > 0) emscripten_sleep(static_cast<unsigned>(ms));
    last_yield_ = emscripten_get_now();
  }

  void shutdown() override { page_ended(); }

 private:
  bool present(const Video& video) {
    if (!shown_.differs(video)) return false;
    const CanvasImage image = render_canvas(video);
    page_draw(image.rgba.data(), image.width, image.height);
    const CursorShape cursor = cursor_shape(video);
    page_cursor(cursor.shown, cursor.x, cursor.y, cursor.lines, static_cast<int>(cursor.rgb));
    shown_.remember(video);
    return true;
  }

  // Keys typed on the page go to the keyboard as they come (a trapped key
  // interrupts a busy program). Keys the page queued for the program
  // itself (the picture named in the address) go one a wait, so that a
  // screen that flushes the keyboard loses none.
  void take_keys(Keyboard& keyboard, bool waiting) {
    while (true) {
      const int code = page_next_key(waiting && keyboard.empty());
      if (code == k_no_key) return;
      if (const auto key = page_key(code)) keyboard.push(*key);
    }
  }

  ShownScreen shown_;
  double last_yield_ = 0;
  int wait_ms_ = k_first_wait_ms;
};

}  // namespace

BackendResult make_backend(const Options&) {
  // The browser's C library starts with a mask that takes every permission
  // from new files, so that the page could not read (and offer) the files
  // the program writes; the usual mask keeps them readable.
  ::umask(022);
  return std::unique_ptr<Backend>(std::make_unique<WebBackend>());
}

}  // namespace platform::web
