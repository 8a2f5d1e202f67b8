// The terminal display: the emulated screen drawn with curses in the
// terminal the program runs in, keys read from it.
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/terminal/curses_screen.h"
#include "engine/backends/terminal/key_decoder.h"
#include "engine/backends/terminal/multiplexer.h"
#include "engine/backends/terminal/pixel_image.h"
#include "engine/backends/terminal/screen_render.h"
#include "engine/backends/terminal/terminal_module.h"
#include "engine/backends/terminal/terminal_restore.h"
#include "engine/platform/backend_module.h"

namespace platform::terminal {
namespace {

// How long an ESC waits for the rest of a key sequence, unless ESCDELAY
// (milliseconds, as curses reads it) says otherwise.
constexpr int k_escape_timeout_ms = 100;
// How long one pump sleeps while the program waits for a key.
constexpr int k_idle_wait_ms = 20;
// While the program is busy, the screen is redrawn at most this often.
constexpr int k_busy_redraw_ms = 40;
// The longest a tone holds the program.
constexpr int k_longest_tone_ms = 2000;
// Ctrl-L, the terminal user's key for "repaint the screen".
constexpr Key k_ctrl_l{12, 0x26};

int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int escape_timeout_ms() {
  if (const char* value = std::getenv("ESCDELAY")) {
    const int ms = std::atoi(value);
    if (ms > 0) return std::min(ms, 1000);
  }
  return k_escape_timeout_ms;
}

// Wide characters need a UTF-8 locale; a terminal that has none set is
// taken to speak UTF-8 all the same, as nearly all do.
void choose_locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// How the graphics screens are drawn in this terminal. The Linux console's
// fonts have the characters of code page 437 and few others: no Braille
// and no quadrant blocks. The two-colour screen is blocks of greys where
// the terminal has colours, Braille dots where it has none, unless the
// user chose.
GraphicsStyle graphics_style(ColourDepth depth, TerminalCells cells) {
  const char* term = std::getenv("TERM");
  const bool console = term != nullptr && std::strncmp(term, "linux", 5) == 0;
  const bool blocks = cells == TerminalCells::automatic ? depth != ColourDepth::none
                                                        : cells == TerminalCells::blocks;
  return {depth, !console, !console, blocks};
}

// How long the terminal has to answer the question which images it shows.
constexpr int k_query_timeout_ms = 300;
// The cell size taken when the terminal does not tell its pixel size.
constexpr int k_default_cell_width = 10;
constexpr int k_default_cell_height = 20;
// How long a question through tmux waits for tmux to redraw the pane.
constexpr int k_tmux_redraw_wait_ms = 50;
// The id of the one kitty image shown.
constexpr int k_kitty_image = 1;

// Sends `query` (ending in the device attributes query) and gathers the
// answers, waiting a short while: a terminal that does not answer leaves
// them empty or partial. Keys typed meanwhile are lost.
std::string ask_terminal(const std::string& query) {
  if (write(STDOUT_FILENO, query.data(), query.size()) < 0) return {};
  AnswerReader reader;
  const int64_t deadline = now_ms() + k_query_timeout_ms;
  while (!reader.whole()) {
    const int left = static_cast<int>(deadline - now_ms());
    if (left <= 0) break;
    struct pollfd input {
      STDIN_FILENO, POLLIN, 0
    };
    if (poll(&input, 1, left) <= 0 || !(input.revents & POLLIN)) break;
    char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) break;
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  return reader.answers();
}

// Whether the window size the terminal gives has its pixel fields.
bool window_size_has_pixels() {
  struct winsize size {};
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0;
}

// How the graphics screens are shown: the protocol, and what the terminal
// told in answer to the text area query (the window size, when it has
// pixels, wins over it).
struct PixelChoice {
  PixelProtocol protocol = PixelProtocol::none;
  bool area_answered = false;
  // The cell size the answer makes, none when it is not to be believed.
  std::optional<CellPixels> answered_cell;
  // Images go through tmux to the terminal outside it.
  bool passthrough = false;
};

PixelChoice pixel_choice(TerminalGraphics choice, int columns, int rows, Multiplexer multiplexer) {
  PixelChoice result;
  switch (choice) {
    case TerminalGraphics::sixel:
      result.protocol = PixelProtocol::sixel;
      break;
    case TerminalGraphics::kitty:
      result.protocol = PixelProtocol::kitty;
      break;
    case TerminalGraphics::cells:
      return result;
    case TerminalGraphics::automatic:
      break;
  }
  const bool automatic = choice == TerminalGraphics::automatic;
  // screen passes no images on, and takes the kitty query for its status
  // line: nothing is asked, the screens are cells.
  if (multiplexer == Multiplexer::screen) return {};
  if (multiplexer == Multiplexer::tmux) {
    // The terminal outside tmux is asked through it; no answer means tmux
    // does not pass on (allow-passthrough off), and the screens are cells.
    // Its text area is not the pane's: only the window size tells pixels.
    // tmux drops what passes through a pane it is about to redraw (as
    // the switch to the alternate screen just made it): the question
    // waits until tmux has read that and redrawn.
    fflush(stdout);
    tcdrain(STDOUT_FILENO);
    std::this_thread::sleep_for(std::chrono::milliseconds(k_tmux_redraw_wait_ms));
    const std::string answers =
        ask_terminal(tmux_passthrough(automatic ? k_pixel_query : k_attributes_query));
    if (!pixel_query_answered(answers)) return {};
    if (automatic) result.protocol = protocol_from_answers(answers);
    result.passthrough = result.protocol != PixelProtocol::none;
    return result;
  }
  const bool ask_size = !window_size_has_pixels();
  if (!automatic && !ask_size) return result;
  std::string query = ask_size ? k_text_area_query : "";
  query += automatic ? k_pixel_query : k_attributes_query;
  const std::string answers = ask_terminal(query);
  if (automatic) result.protocol = protocol_from_answers(answers);
  if (const auto area = text_area_from_answers(answers)) {
    result.area_answered = true;
    result.answered_cell = plausible_cell(area->width, area->height, columns, rows);
  }
  return result;
}

// The size of a character cell in pixels, as the terminal tells it; none
// when what it tells is absurd (then the graphics screens are cells).
std::optional<CellPixels> cell_pixels(int columns, int rows, const PixelChoice& answered) {
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0)
    return plausible_cell(size.ws_xpixel, size.ws_ypixel, columns, rows);
  if (answered.area_answered) return answered.answered_cell;
  return CellPixels{k_default_cell_width, k_default_cell_height};
}

std::vector<std::string> too_small_message(int columns, int rows) {
  return {"The terminal is too small: " + std::to_string(columns) + " x " + std::to_string(rows) +
              " characters.",
          "The screen needs at least " + std::to_string(k_min_columns) + " x " +
              std::to_string(k_min_rows) + "; please make the terminal larger."};
}

// What of the emulated state the terminal shows; a change means a redraw.
struct ShownState {
  uint64_t generation = ~uint64_t{0};
  ScreenMode mode = ScreenMode::text;
  int cursor_row = 0;
  int cursor_column = 0;
  bool cursor_visible = false;
  bool cursor_block = false;
  int background = 0;
  int palette = 0;
  bool operator==(const ShownState&) const = default;
};

ShownState state_of(const Video& video) {
  return {video.generation(),    video.mode(),           video.cursor_row(),
          video.cursor_column(), video.cursor_visible(), video.cursor_first_line() <= 2,
          video.background(),    video.palette()};
}

class TerminalBackend;
TerminalBackend* g_active = nullptr;

class TerminalBackend final : public Backend {
 public:
  TerminalBackend(std::unique_ptr<CursesScreen> screen, const PixelChoice& pixels,
                  TerminalCells cells)
      : screen_(std::move(screen)),
        pixels_(pixels.protocol),
        answered_(pixels),
        reader_(key_table(*screen_), escape_timeout_ms()),
        style_(graphics_style(screen_->depth(), cells)) {
    g_active = this;
  }
  ~TerminalBackend() override { shutdown(); }

  bool pump(const Video& video, Keyboard& keyboard, bool waiting) override {
    if (!screen_) return true;
    if (take_resize()) {
      screen_->update_size();
      image_shown_ = false;
      force_redraw_ = true;
    }
    if (video.repaint_requests() != repaints_seen_) {
      repaints_seen_ = video.repaint_requests();
      repaint_ = true;
    }
    const int64_t now = now_ms();
    const ShownState state = state_of(video);
    // A program that polls the keyboard between pieces of drawing is not
    // idle: it sleeps only when the screen stood still since the last pump.
    const bool idle = waiting && state == last_pumped_;
    last_pumped_ = state;
    if (force_redraw_ || repaint_ ||
        (state != shown_ && (waiting || now - last_redraw_ms_ >= k_busy_redraw_ms))) {
      if (repaint_) {
        screen_->repaint();
        image_shown_ = false;
      }
      repaint_ = false;
      present(video);
      shown_ = state;
      last_redraw_ms_ = now;
      force_redraw_ = false;
    }
    return read_keys(video, keyboard, idle ? k_idle_wait_ms : 0);
  }

  void tone(int, int ticks) override {
    if (!screen_) return;
    screen_->bell();
    const int ms = std::clamp(static_cast<int>(ticks * 1000 / 18.2), 0, k_longest_tone_ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  void shutdown() override {
    if (!screen_) return;
    screen_->close();
    screen_.reset();
    disarm_restore();
    if (g_active == this) g_active = nullptr;
  }

 private:
  static std::vector<KeySequence> key_table(const CursesScreen& screen) {
    std::vector<KeySequence> table = screen.described_keys();
    for (KeySequence& sequence : standard_sequences()) table.push_back(std::move(sequence));
    return table;
  }

  void present(const Video& video) {
    const int columns = screen_->columns();
    const int rows = screen_->rows();
    if (video.mode() == ScreenMode::text || !terminal_fits(columns, rows)) image_shown_ = false;
    if (!terminal_fits(columns, rows)) {
      screen_->show_message(too_small_message(columns, rows));
      screen_->set_cursor(CursorShape::hidden);
    } else if (video.mode() == ScreenMode::text) {
      const Placement at = text_placement(columns, rows);
      screen_->draw(render_text_screen(video), at);
      if (video.cursor_visible()) {
        const CursorShape shape =
            video.cursor_first_line() <= 2 ? CursorShape::block : CursorShape::underline;
        screen_->set_cursor(shape, at.top + video.cursor_row() - 1,
                            at.left + video.cursor_column() - 1);
      } else {
        screen_->set_cursor(CursorShape::hidden);
      }
    } else if (const auto cell = pixels_ != PixelProtocol::none
                                     ? cell_pixels(columns, rows, answered_)
                                     : std::nullopt) {
      screen_->set_cursor(CursorShape::hidden);
      present_image(video, columns, rows, *cell);
      return;
    } else {
      image_shown_ = false;
      // The graphics screens have no hardware cursor. They are written
      // directly, not through curses.
      const Placement at = graphics_placement(columns, rows);
      screen_->set_cursor(CursorShape::hidden);
      screen_->draw_direct(render_graphics_screen(video, at.columns, at.rows, style_), at);
      return;
    }
    screen_->present();
  }

  // The graphics screen as pixels, sent only when it changed.
  void present_image(const Video& video, int columns, int rows, CellPixels cell) {
    const auto [cell_width, cell_height] = cell;
    // A Sixel image that reaches the last row scrolls the terminal: it is
    // kept above it.
    const int image_rows = pixels_ == PixelProtocol::sixel ? rows - 1 : rows;
    const PixelPlacement at = pixel_placement(columns, image_rows, cell_width, cell_height);
    IndexedImage image = scale_screen(video, at.width, at.height);
    if (image_shown_ && at == image_at_ && image == image_) return;
    const bool clear = !image_shown_ || !(at == image_at_);
    if (pixels_ == PixelProtocol::kitty) {
      screen_->draw_image(at.top, at.left, encode_kitty(image, k_kitty_image), clear,
                          "\x1b_Ga=d,q=2\x1b\\");
    } else if (clear) {
      screen_->draw_image(at.top, at.left, encode_sixel(image), true, "");
    } else {
      // Sixel draws over what is there: only the bands that changed are
      // sent, from the terminal row that holds the first of them.
      const int row = first_changed_row(image, image_) / cell_height;
      screen_->draw_image(at.top + row, at.left,
                          encode_sixel_changes(image, image_, row * cell_height), false, "");
    }
    image_ = std::move(image);
    image_at_ = at;
    image_shown_ = true;
  }

  // A field is being edited when the text screen shows its cursor: there
  // Ctrl-L is the program's key; elsewhere it repaints the terminal.
  static bool editing_field(const Video& video) {
    return video.mode() == ScreenMode::text && video.cursor_visible();
  }

  // Waits up to timeout_ms for typed bytes and hands the finished keys to
  // the keyboard. False when the terminal has gone away.
  bool read_keys(const Video& video, Keyboard& keyboard, int timeout_ms) {
    if (auto deadline = reader_.deadline_ms())
      timeout_ms = std::clamp(static_cast<int>(*deadline - now_ms()), 0, timeout_ms);
    struct pollfd input {
      STDIN_FILENO, POLLIN, 0
    };
    std::string bytes;
    if (poll(&input, 1, timeout_ms) > 0) {
      if (input.revents & POLLIN) {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) return false;
        bytes.assign(buffer, static_cast<std::size_t>(got));
      } else if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        return false;
      }
    }
    for (const Key& key : reader_.feed(bytes, now_ms())) {
      if (key == k_ctrl_l && !editing_field(video)) {
        repaint_ = true;
      } else {
        keyboard.push(key);
      }
    }
    return true;
  }

  std::unique_ptr<CursesScreen> screen_;
  PixelProtocol pixels_;
  // The terminal's answer about its pixel size, for a window size without
  // pixels.
  PixelChoice answered_;
  // The image last sent, and where.
  IndexedImage image_;
  PixelPlacement image_at_;
  bool image_shown_ = false;
  KeyReader reader_;
  GraphicsStyle style_;
  ShownState shown_;
  ShownState last_pumped_;
  int64_t last_redraw_ms_ = 0;
  bool force_redraw_ = true;
  // The whole terminal is to be sent anew at the next redraw.
  bool repaint_ = false;
  uint64_t repaints_seen_ = 0;
};

void restore_at_exit() {
  if (g_active) g_active->shutdown();
}

BackendResult start_terminal_backend(const Options& options) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return util::fail(
        std::string("the terminal display needs a terminal as standard input and output"));
  choose_locale();
  save_tty_modes();
  arm_restore();
  auto screen = CursesScreen::open();
  if (!screen) {
    disarm_restore();
    return util::fail(screen.error());
  }
  set_leave_sequence(screen.value()->leave_sequence());
  const PixelChoice pixels =
      pixel_choice(options.terminal_graphics, screen.value()->columns(), screen.value()->rows(),
                   multiplexer_from(std::getenv("TMUX"), std::getenv("STY"), std::getenv("TERM")));
  screen.value()->set_passthrough(pixels.passthrough);
  static const bool exit_hook = std::atexit(restore_at_exit) == 0;
  (void)exit_hook;
  return std::unique_ptr<Backend>(
      std::make_unique<TerminalBackend>(std::move(screen.value()), pixels, options.terminal_cells));
}

}  // namespace
}  // namespace platform::terminal

// The module's entry point, the only symbol it exports.
extern "C" {

__attribute__((visibility("default"))) const luxo_display_module* luxo_terminal_display_module(
    void) {
  return platform::module_table<platform::terminal::start_terminal_backend, nullptr>();
}

}  // extern "C"
