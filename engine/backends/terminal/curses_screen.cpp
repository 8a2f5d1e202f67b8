#include "engine/backends/terminal/curses_screen.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "engine/backends/terminal/multiplexer.h"
#include "engine/backends/terminal/terminal_restore.h"

// curses defines many short macros (erase, move, clear, ...): it comes last,
// and this file calls the window forms of its functions.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace platform::terminal {
namespace {

struct DescribedKey {
  const char* capability;
  uint8_t scan;
};

constexpr DescribedKey k_described_keys[] = {
    {"kf1", scan::f1},           {"kf2", scan::f2},          {"kf3", scan::f3},
    {"kf4", scan::f4},           {"kf5", scan::f5},          {"kf6", scan::f6},
    {"kf7", scan::f7},           {"kf8", scan::f8},          {"kf9", scan::f9},
    {"kf10", scan::f10},         {"kcuu1", scan::up},        {"kcud1", scan::down},
    {"kcub1", scan::left},       {"kcuf1", scan::right},     {"khome", scan::home},
    {"kend", scan::end},         {"kich1", scan::ins},       {"kdch1", scan::del},
    {"kpp", scan::page_up},      {"knp", scan::page_down},   {"kLFT5", scan::ctrl_left},
    {"kRIT5", scan::ctrl_right}, {"kHOM5", scan::ctrl_home},
};

// A string capability of the current terminal, empty when it has none.
std::string capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

std::vector<std::string> wrap_words(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A parametrised capability as a function, or none when the terminal has
// no such capability.
std::function<std::string(int)> with_one(const char* name) {
  std::string format = capability(name);
  if (format.empty()) return {};
  return [format](int value) { return std::string(tiparm(format.c_str(), value)); };
}

// Both colours in one string, for terminals whose 256 colours are the
// ECMA-48 ones (38;5 and 48;5), which take several in one sequence.
std::function<std::string(int, int)> both_colours() {
  const auto fg = with_one("setaf");
  const auto bg = with_one("setab");
  if (!fg || !bg || fg(200) != "\x1b[38;5;200m" || bg(200) != "\x1b[48;5;200m") return {};
  return [fg, bg](int f, int b) {
    if (f < 16 || b < 16) return fg(f) + bg(b);
    return "\x1b[38;5;" + std::to_string(f) + ";48;5;" + std::to_string(b) + "m";
  };
}

TerminalControls described_controls() {
  const std::string cup = capability("cup");
  return {[cup](int row, int column) { return std::string(tiparm(cup.c_str(), row, column)); },
          with_one("cuf"),
          with_one("setaf"),
          with_one("setab"),
          both_colours(),
          capability("sgr0"),
          capability("bold"),
          capability("rev"),
          capability("clear")};
}

// How long an image inside tmux waits for tmux to have moved the cursor.
constexpr int k_passthrough_wait_ms = 10;

// Curses keeps a terminal's size in a short: it cannot open a larger one.
constexpr long k_largest_size = SHRT_MAX;

// The terminal's size as curses takes it: the window size, unless LINES or
// COLUMNS say otherwise.
std::pair<long, long> terminal_size() {
  struct winsize size {};
  long columns = 0, rows = 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
  if (const char* value = std::getenv("COLUMNS"); value && std::atol(value) > 0)
    columns = std::atol(value);
  if (const char* value = std::getenv("LINES"); value && std::atol(value) > 0)
    rows = std::atol(value);
  return {columns, rows};
}

// Why curses cannot open this terminal, found before it tries (a curses
// that fails to open keeps memory it does not give back), or none.
std::optional<std::string> why_no_terminal(const char* term) {
  if (term == nullptr || *term == '\0')
    return "the terminal display needs the terminal type, and TERM is not set";
  if (const auto [columns, rows] = terminal_size();
      columns > k_largest_size || rows > k_largest_size)
    return "the terminal is too large for the terminal display: " + std::to_string(columns) +
           " x " + std::to_string(rows) + " characters (at most " + std::to_string(k_largest_size) +
           " either way)";
  return std::nullopt;
}

}  // namespace

util::Result<std::unique_ptr<CursesScreen>, std::string> CursesScreen::open() {
  const char* term = std::getenv("TERM");
  if (auto why = why_no_terminal(term)) return util::fail(*why);
  SCREEN* handle = newterm(nullptr, stdout, stdin);
  if (handle == nullptr)
    return util::fail("the terminal display does not know the terminal type \"" +
                      std::string(term) + "\"");
  set_term(handle);
  if (capability("cup").empty()) {
    endwin();
    delscreen(handle);
    return util::fail("the terminal type \"" + std::string(term ? term : "") +
                      "\" cannot place the cursor, which the terminal display needs");
  }
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);  // the key strings of the terminal description apply
  typeahead(-1);         // always finish an update, even with keys waiting
  scrollok(stdscr, FALSE);
  // Ctrl-S and Ctrl-Q arrive as keys instead of pausing the output.
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
  }
  ColourDepth depth = ColourDepth::none;
  if (has_colors() && start_color() == OK) depth = colour_depth(COLORS);
  std::unique_ptr<CursesScreen> screen(new CursesScreen(handle, depth));
  screen->set_cursor(CursorShape::hidden);
  screen->update_size();
  return screen;
}

CursesScreen::CursesScreen(struct screen* handle, ColourDepth depth)
    : handle_(handle),
      depth_(depth),
      cursor_style_(capability("Ss")),
      cursor_style_reset_(capability("Se")) {}

CursesScreen::~CursesScreen() {
  close();
}

void CursesScreen::close() {
  if (handle_ == nullptr) return;
  set_term(handle_);
  endwin();
  delscreen(handle_);
  handle_ = nullptr;
  if (cursor_styled_) write_now(cursor_style_reset_);
}

void CursesScreen::write_now(const std::string& bytes) {
  // Whatever curses still holds goes first.
  fflush(stdout);
  fwrite(bytes.data(), 1, bytes.size(), stdout);
  fflush(stdout);
}

std::string CursesScreen::leave_sequence() const {
  return capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup") +
         (cursor_styled_ ? cursor_style_reset_ : std::string());
}

std::vector<KeySequence> CursesScreen::described_keys() const {
  std::vector<KeySequence> keys;
  for (const DescribedKey& key : k_described_keys) {
    const std::string bytes = capability(key.capability);
    if (bytes.size() >= 2 && bytes[0] == '\x1b') keys.push_back({bytes, extended_key(key.scan)});
  }
  return keys;
}

void CursesScreen::update_size() {
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      (size.ws_col != COLS || size.ws_row != LINES)) {
    resize_term(size.ws_row, size.ws_col);
    clearok(curscr, TRUE);
    shown_valid_ = false;
    direct_valid_ = false;
  }
  columns_ = COLS;
  rows_ = LINES;
}

int CursesScreen::pair_for(const TerminalStyle& style) {
  if (depth_ == ColourDepth::none) return 0;
  // Pairs are handed out by curses, the least recently used one reused
  // once all are taken: the mean tones of the graphics screens use many.
  const int pair = alloc_pair(style.fg, style.bg);
  return pair > 0 ? pair : 0;
}

void CursesScreen::put_cell(int row, int column, const Cell& cell) {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return;
  const TerminalStyle style = terminal_style(cell.fg, cell.bg, depth_);
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.reverse) attributes |= A_REVERSE;
  int pair = pair_for(style);
  // A character the locale cannot show as one cell becomes a question mark.
  wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
  if (wcwidth(text[0]) != 1) text[0] = L'?';
  cchar_t out;
  setcchar(&out, text, attributes, static_cast<short>(pair <= SHRT_MAX ? pair : 0), &pair);
  mvwadd_wch(stdscr, row, column, &out);
}

void CursesScreen::leave_direct() {
  if (!direct_mode_) return;
  if (!leave_direct_bytes_.empty()) {
    fwrite(leave_direct_bytes_.data(), 1, leave_direct_bytes_.size(), stdout);
    fflush(stdout);
    leave_direct_bytes_.clear();
  }
  // Curses's picture of the terminal is out of date: it repaints all.
  clearok(curscr, TRUE);
  shown_valid_ = false;
  direct_mode_ = false;
  direct_valid_ = false;
}

void CursesScreen::draw_direct(const Grid& grid, const Placement& placement) {
  const bool same_place = direct_mode_ && direct_valid_ && placement == direct_at_ &&
                          direct_.columns() == grid.columns() && direct_.rows() == grid.rows();
  static const TerminalControls controls = described_controls();
  CellWriter writer(controls, columns_);
  if (!same_place) writer.clear();
  for (int row = 0; row < grid.rows(); ++row) {
    const int at_row = placement.top + row;
    for (int column = 0; column < grid.columns(); ++column) {
      const int at_column = placement.left + column;
      const Cell& cell = grid.at(row, column);
      if (at_row >= rows_ || at_column >= columns_) continue;
      if (same_place && direct_.at(row, column) == cell) {
        writer.keep(at_row, at_column, cell.ch, terminal_style(cell.fg, cell.bg, depth_));
        continue;
      }
      // A character the locale cannot show as one cell becomes a question
      // mark.
      const char32_t ch = wcwidth(static_cast<wchar_t>(cell.ch)) == 1 ? cell.ch : U'?';
      writer.put(at_row, at_column, ch, terminal_style(cell.fg, cell.bg, depth_));
    }
  }
  // An image shown before (kitty's stays over the cells) is taken away.
  const std::string bytes = std::exchange(leave_direct_bytes_, {}) + writer.finish();
  // Whatever curses still holds goes first.
  fflush(stdout);
  fwrite(bytes.data(), 1, bytes.size(), stdout);
  fflush(stdout);
  direct_ = grid;
  direct_at_ = placement;
  direct_mode_ = true;
  direct_valid_ = true;
}

std::string CursesScreen::black_clear() const {
  const std::string plain = capability("sgr0");
  const std::string clear = capability("clear");
  const TerminalStyle black = terminal_style(0, 0, depth_);
  const auto background = with_one("setab");
  if (black.bg < 0 || !background) return plain + clear;
  std::string out = plain + background(black.bg) + clear;
  // A terminal without background colour erase clears in its own
  // background: the cells are written in black (the last one left, which
  // would scroll some terminals).
  if (tigetflag(const_cast<char*>("bce")) <= 0) {
    const std::string cup = capability("cup");
    for (int row = 0; row < rows_; ++row) {
      out += tiparm(cup.c_str(), row, 0);
      out.append(static_cast<std::size_t>(row + 1 < rows_ ? columns_ : columns_ - 1), ' ');
    }
  }
  return out + plain;
}

void CursesScreen::draw_image(int row, int column, const std::string& image, bool clear,
                              const std::string& on_leave) {
  // Around the picture the terminal is black, as the PC's screen is.
  std::string bytes = clear ? black_clear() : std::string();
  bytes += tiparm(capability("cup").c_str(), row, column);
  if (passthrough_) {
    // tmux puts the outer terminal's cursor where the pane's is only once
    // it has read the move: the image waits for that.
    write_now(bytes);
    tcdrain(STDOUT_FILENO);
    std::this_thread::sleep_for(std::chrono::milliseconds(k_passthrough_wait_ms));
    write_now(tmux_passthrough(image));
    leave_direct_bytes_ = on_leave.empty() ? std::string() : tmux_passthrough(on_leave);
  } else {
    write_now(bytes + image);
    leave_direct_bytes_ = on_leave;
  }
  direct_mode_ = true;
  direct_valid_ = false;  // no cells are known to be shown
}

void CursesScreen::draw(const Grid& grid, const Placement& placement) {
  leave_direct();
  const bool same_place = shown_valid_ && placement == shown_at_ &&
                          shown_.columns() == grid.columns() && shown_.rows() == grid.rows();
  if (!same_place) werase(stdscr);
  for (int row = 0; row < grid.rows(); ++row) {
    for (int column = 0; column < grid.columns(); ++column) {
      const Cell& cell = grid.at(row, column);
      if (!same_place || shown_.at(row, column) != cell)
        put_cell(placement.top + row, placement.left + column, cell);
    }
  }
  shown_ = grid;
  shown_at_ = placement;
  shown_valid_ = true;
}

void CursesScreen::show_message(const std::vector<std::string>& paragraphs) {
  leave_direct();
  werase(stdscr);
  const int width = std::max(columns_ - 2, 10);
  std::vector<std::string> lines;
  for (const std::string& paragraph : paragraphs) {
    for (std::string& line : wrap_words(paragraph, width)) lines.push_back(std::move(line));
  }
  const int top = std::max(0, (rows_ - static_cast<int>(lines.size())) / 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int left = std::max(0, (columns_ - static_cast<int>(lines[i].size())) / 2);
    mvwaddnstr(stdscr, top + static_cast<int>(i), left, lines[i].c_str(), columns_);
  }
  shown_valid_ = false;
}

void CursesScreen::set_cursor(CursorShape shape, int row, int column) {
  if (shape != cursor_) {
    const int visibility = shape == CursorShape::hidden ? 0 : shape == CursorShape::block ? 2 : 1;
    if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
    cursor_ = shape;
    // A terminal that sets the cursor's style (DECSCUSR) is asked for a
    // steady block or underline; the style is reset when the program
    // leaves, however it ends.
    if (shape != CursorShape::hidden && !cursor_style_.empty() && !cursor_style_reset_.empty()) {
      write_now(tiparm(cursor_style_.c_str(), shape == CursorShape::block ? 2 : 4));
      if (!cursor_styled_) {
        cursor_styled_ = true;
        set_leave_sequence(leave_sequence());
      }
    }
  }
  if (shape != CursorShape::hidden && row < rows_ && column < columns_) wmove(stdscr, row, column);
}

void CursesScreen::present() {
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesScreen::repaint() {
  // In direct mode the next direct draw starts from a cleared terminal (and
  // leaving it repaints all anyway); curses must not repaint its own,
  // older picture in between.
  if (direct_mode_) {
    direct_valid_ = false;
  } else {
    clearok(curscr, TRUE);
  }
}

void CursesScreen::bell() {
  beep();
}

}  // namespace platform::terminal
