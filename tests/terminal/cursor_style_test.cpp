// The text cursor's shape set where the terminal's description tells how
// (DECSCUSR), and reset when the program leaves; left alone elsewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "pty_terminal.h"
#include "support/process.h"
#include "support/tools.h"

namespace terminal_test {
namespace {

namespace fs = std::filesystem;

TEST(CursorStyle, ABlockCursorWhereTheTerminalSetsItsStyleResetOnLeaving) {
  LUXO_REQUIRE_TOOL(LUXO_TERMINAL_BUILT, "the terminal display (ncursesw)");
  test_support::TempDir drive;
  fs::copy_file(fs::path(SAMPLES_DIR) / "RINGS.MAC", drive.path() / "RINGS.MAC");
  const std::string block = "\x1b[2 q";
  const std::string leave_alternate_screen = "\x1b[?1049l";
  const struct {
    const char* what;
    const char* binary;
    const char* term;
    const char* keys;
    bool styled;
  } cases[] = {
      // The viewer's title and file name prompt show a block cursor.
      {"xterm: the prompt's block", LUXO_BINARY, "xterm-256color",
       R"(Space Delay:3 "ri" Delay:3 Esc)", true},
      {"tmux's description says the same", LUXO_BINARY, "tmux-256color",
       R"(Space Delay:3 "ri" Delay:3 Esc)", true},
      {"vt100 has no cursor styles", LUXO_BINARY, "vt100", R"(Space Delay:3 "ri" Delay:3 Esc)",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtyTerminal terminal(
        LUXO_BINARY,
        {"--display=terminal", "--mount=C:" + drive.str(), std::string("--keys=") + c.keys}, 80, 25,
        800, 500, {"\x1b[?62c", ""}, c.term);
    EXPECT_EQ(terminal.wait_for_exit(10000), 0);
    terminal.read_until_quiet(100, 1000);
    const std::string& out = terminal.output();
    if (c.styled) {
      const std::size_t leave = out.rfind(leave_alternate_screen);
      ASSERT_NE(leave, std::string::npos);
      EXPECT_LT(out.find(block), leave);
      // The reset comes after the full screen is left.
      EXPECT_NE(out.find(block, leave), std::string::npos);
    } else {
      EXPECT_FALSE(std::regex_search(out, std::regex("\x1b\\[[0-6] q")));
    }
  }
}

}  // namespace
}  // namespace terminal_test
