// Which multiplexer the environment tells of, and bytes wrapped for tmux
// to pass on.
#include "engine/backends/terminal/multiplexer.h"

#include <gtest/gtest.h>

namespace platform::terminal {
namespace {

// A tmux variable that is set outweighs TERM, even one that reads "screen-256color". With neither
// variable the name in TERM decides, and empty strings count as unset.
TEST(Multiplexer, TheEnvironmentTellsWhichOne) {
  const struct {
    const char* tmux;
    const char* sty;
    const char* term;
    Multiplexer expected;
  } cases[] = {
      {"/tmp/tmux-0/default,1,0", nullptr, "screen-256color", Multiplexer::tmux},
      {"/tmp/tmux-0/default,1,0", nullptr, "xterm", Multiplexer::tmux},
      {nullptr, "1234.pts-0.host", "screen", Multiplexer::screen},
      {nullptr, nullptr, "tmux-256color", Multiplexer::tmux},  // over a remote login
      {nullptr, nullptr, "screen.xterm-256color", Multiplexer::screen},
      {"", "", "xterm-256color", Multiplexer::none},
      {nullptr, nullptr, nullptr, Multiplexer::none},
  };
  for (const auto& c : cases) {
    // The last case has a null term, so the trace gets a text in its place.
    SCOPED_TRACE(c.term ? c.term : "(no TERM)");
    EXPECT_EQ(multiplexer_from(c.tmux, c.sty, c.term), c.expected);
  }
}

TEST(Multiplexer, TmuxPassesOnWhatItsSequenceCarries) {
  const std::string sixel = "\x1bPq#0;2;0;0;0~-\x1b\\";
  const std::string wrapped = tmux_passthrough(sixel);
  // Each ESC inside is doubled, the one in the Sixel's own terminator too, so that the single ESC
  // before the final backslash marks the end of the wrapper.
  EXPECT_EQ(wrapped, "\x1bPtmux;\x1b\x1bPq#0;2;0;0;0~-\x1b\x1b\\\x1b\\");
  EXPECT_EQ(tmux_unwrap(wrapped), sixel);
  EXPECT_EQ(tmux_unwrap(wrapped + "after"), sixel);
  // An empty payload unwraps to an empty string, which differs from std::nullopt for bytes that
  // are not a complete wrapper.
  EXPECT_EQ(tmux_unwrap(tmux_passthrough("")), "");
  EXPECT_EQ(tmux_unwrap(wrapped.substr(0, wrapped.size() - 1)), std::nullopt);  // cut short
  EXPECT_EQ(tmux_unwrap("\x1bPtmux;\x1b["), std::nullopt);                      // a single ESC
  EXPECT_EQ(tmux_unwrap(sixel), std::nullopt);
}

}  // namespace
}  // namespace platform::terminal
