// The terminal through the curses library: takes over the screen, draws
// grids of cells (curses sends only what changed), places the cursor, rings
// the bell and gives the screen back. The only file that sees curses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/backends/terminal/cell_writer.h"
#include "engine/backends/terminal/key_decoder.h"
#include "engine/backends/terminal/screen_render.h"
#include "engine/backends/terminal/terminal_colours.h"
#include "engine/util/result.h"

struct screen;  // the curses SCREEN

namespace platform::terminal {

enum class CursorShape { hidden, underline, block };

class CursesScreen {
 public:
  // Starts curses on standard input and output for the terminal in $TERM.
  static util::Result<std::unique_ptr<CursesScreen>, std::string> open();
  ~CursesScreen();
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  // Gives the terminal back as it was; later calls do nothing.
  void close();

  // The control strings that leave the full-screen mode, for a signal
  // handler that cannot call curses.
  std::string leave_sequence() const;

  // The sequences this terminal's description gives for the keys we use.
  std::vector<KeySequence> described_keys() const;

  // Asks the terminal for its size and adopts it when it changed.
  void update_size();
  int columns() const { return columns_; }
  ColourDepth depth() const { return depth_; }
  int rows() const { return rows_; }

  // Draws `grid` with its top-left cell at the placement, sending only the
  // cells that differ from the last draw at the same place.
  void draw(const Grid& grid, const Placement& placement);
  // Draws `grid` like draw, but writes the terminal itself instead of
  // through curses: a change of colours sends only the colour that changed,
  // which curses does not, and pictures change colour often. For screens
  // without a cursor; the next curses draw repaints the whole terminal.
  void draw_direct(const Grid& grid, const Placement& placement);
  // Writes an image (Sixel or kitty graphics) with its top-left corner at
  // cell row, column (from 0), the terminal blanked first if `clear`.
  // `on_leave` is sent when curses next draws (to take the image away where
  // clearing the screen does not).
  void draw_image(int row, int column, const std::string& image, bool clear,
                  const std::string& on_leave);
  // Images (and what takes them away) go through tmux to the terminal
  // outside it.
  void set_passthrough(bool on) { passthrough_ = on; }
  // Blanks the terminal and shows a message in it, centred, each paragraph
  // wrapped at word breaks.
  void show_message(const std::vector<std::string>& paragraphs);
  // Cursor at row, column (from 0) of the terminal, or hidden.
  void set_cursor(CursorShape shape, int row = 0, int column = 0);
  // Sends everything drawn since the last call.
  void present();
  // The next present sends the whole terminal anew, whatever it was
  // thought to show.
  void repaint();
  void bell();

 private:
  CursesScreen(struct screen* handle, ColourDepth depth);
  int pair_for(const TerminalStyle& style);
  void leave_direct();
  // Blanks the terminal in black (the cell colour 0), attributes plain
  // after.
  std::string black_clear() const;
  void put_cell(int row, int column, const Cell& cell);
  // Writes bytes to the terminal behind curses's back, after what curses
  // holds.
  void write_now(const std::string& bytes);

  struct screen* handle_ = nullptr;
  ColourDepth depth_;
  int columns_ = 0;
  int rows_ = 0;
  Grid shown_;
  Placement shown_at_;
  bool shown_valid_ = false;
  // The terminal was last written by draw_direct, which showed direct_
  // there (when direct_valid_).
  bool direct_mode_ = false;
  std::string leave_direct_bytes_;
  bool direct_valid_ = false;
  Grid direct_;
  Placement direct_at_;
  bool passthrough_ = false;
  CursorShape cursor_ = CursorShape::underline;
  // The terminal's strings that set the cursor's style and reset it (none
  // when it has no such thing), and whether the style was set.
  std::string cursor_style_;
  std::string cursor_style_reset_;
  bool cursor_styled_ = false;
};

}  // namespace platform::terminal
