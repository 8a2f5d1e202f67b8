// Cells written straight to the terminal: what bytes each case costs.
#include "engine/backends/terminal/cell_writer.h"

#include <gtest/gtest.h>

namespace platform::terminal {
namespace {

const TerminalControls& controls() {
  static const TerminalControls xterm = xterm_controls();
  return xterm;
}

TEST(CellWriter, SendsOnlyTheColourThatChangesAndNoneThatDoesNotShow) {
  CellWriter writer(controls(), 80);
  writer.clear();
  writer.put(0, 0, U'\u2580', {100, 200, false, false});
  writer.put(0, 1, U'\u2598', {101, 200, false, false});  // new foreground only
  writer.put(0, 2, U' ', {7, 201, false, false});         // a blank: background only
  writer.put(0, 3, U'\u2588', {101, 17, false, false});   // a full block: nothing
  EXPECT_EQ(writer.finish(),
            "\x1b[m\x1b[H\x1b[2J"
            "\x1b[38;5;100;48;5;200m\u2580"
            "\x1b[38;5;101m\u2598"
            "\x1b[48;5;201m "
            "\u2588\x1b[m");
}

TEST(CellWriter, TurnsABlockAboutToKeepTheColours) {
  CellWriter writer(controls(), 80);
  writer.clear();
  writer.put(0, 0, U'\u2580', {100, 200, false, false});
  // The upper half in 200 over 100 is the lower half in 100 over 200.
  writer.put(0, 1, U'\u2580', {200, 100, false, false});
  writer.put(0, 2, U'\u2598', {200, 100, false, false});  // top left: all but it
  EXPECT_EQ(writer.finish(), "\x1b[m\x1b[H\x1b[2J\x1b[38;5;100;48;5;200m\u2580\u2584\u259F\x1b[m");
}

// A blank turned about is a full block, whose background does not show:
// a blank in the foreground colour is a full block, with no change.
TEST(CellWriter, TurnsABlankIntoAFullBlock) {
  CellWriter writer(controls(), 80);
  writer.clear();
  writer.put(0, 0, U'\u2580', {231, 16, false, false});
  writer.put(0, 1, U' ', {16, 231, false, false});
  writer.put(0, 2, U' ', {16, 16, false, false});
  EXPECT_EQ(writer.finish(), "\x1b[m\x1b[H\x1b[2J\x1b[38;5;231;48;5;16m\u2580\u2588 \x1b[m");
}

TEST(CellWriter, TakesTheShortestWayToTheNextChangedCell) {
  const TerminalStyle white{15, 0, false, false};
  CellWriter writer(controls(), 80);
  writer.clear();
  writer.put(0, 0, U'a', white);
  writer.keep(0, 1, U'b', white);  // one kept cell: written again
  writer.put(0, 2, U'c', white);
  for (int column = 3; column < 9; ++column) writer.keep(0, column, U'\u2800', white);
  writer.put(0, 9, U'd', white);  // six Braille cells kept: moved past
  writer.put(1, 0, U'e', white);  // the next row
  writer.put(5, 7, U'f', white);
  writer.put(5, 79, U'g', white);  // the last column: the cursor's place is unknown
  writer.put(5, 78, U'h', white);
  EXPECT_EQ(
      writer.finish(),
      "\x1b[m\x1b[H\x1b[2J\x1b[97m\x1b[40mabc\x1b[6Cd\r\ne\x1b[6;8Hf\x1b[71Cg\x1b[6;79Hh\x1b[m");
}

TEST(CellWriter, MonochromeAttributesAreResetWhenTheyEnd) {
  CellWriter writer(controls(), 80);
  writer.put(2, 0, U'x', {-1, -1, false, true});
  writer.put(2, 1, U'y', {-1, -1, false, false});
  EXPECT_EQ(writer.finish(), "\x1b[3;1H\x1b[m\x1b[7mx\x1b[my");
}

}  // namespace
}  // namespace platform::terminal
