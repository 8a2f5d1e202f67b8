/*
 * Passes argument lists to parse_options along with the options the program declares for itself,
 * then checks the parsed fields or the error text. Platform options fill fields of their own,
 * declared ones are collected in program_options, and what is left goes to program_args in the
 * order given. The flag beside a declared name says whether that option needs a value or must not
 * have one.
 */
#include "engine/platform/options.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Options, PlatformAndProgramOptionsAndArguments) {
  auto parsed = parse_options({"--display=headless", "/BWMON", "--mount=d:/tmp", "--mono",
                               "--export=a.pbm", "--force", "IN", "--", "--keys=x"},
                              {{"export", true}, {"force", false}});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->display, DisplayKind::headless);
  ASSERT_EQ(parsed->mounts.size(), 1u);
  // The mount is split at its colon and the drive letter raised to upper case: "d:/tmp" gives 'D'
  // and "/tmp".
  EXPECT_EQ(parsed->mounts[0].letter, 'D');
  EXPECT_EQ(parsed->mounts[0].host_path, "/tmp");
  EXPECT_TRUE(parsed->mono);
  // The size is asserted first because the next lines index the vector, which does no range check.
  ASSERT_EQ(parsed->program_options.size(), 2u);
  EXPECT_EQ(parsed->program_options[0].value, "a.pbm");
  EXPECT_EQ(parsed->program_options[1].name, "force");
  // "/BWMON" is an argument because a slash does not start an option. The bare "--" ends the
  // options and is dropped itself, so "--keys=x" after it is kept as text and keys stays unset.
  EXPECT_EQ(parsed->program_args, (std::vector<std::string>{"/BWMON", "IN", "--keys=x"}));
  EXPECT_FALSE(parsed->keys);
}

TEST(Options, TerminalGraphics) {
  const struct {
    const char* arg;
    TerminalGraphics graphics;
  } cases[] = {{"--terminal-graphics=auto", TerminalGraphics::automatic},
               {"--terminal-graphics=sixel", TerminalGraphics::sixel},
               {"--terminal-graphics=kitty", TerminalGraphics::kitty},
               {"--terminal-graphics=cells", TerminalGraphics::cells}};
  for (const auto& c : cases) {
    auto parsed = parse_options({c.arg}, {});
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->terminal_graphics, c.graphics) << c.arg;
  }
  // Without the option the field has the same value that "auto" selects.
  EXPECT_EQ(parse_options({}, {})->terminal_graphics, TerminalGraphics::automatic);
}

TEST(Options, TerminalCells) {
  EXPECT_EQ(parse_options({}, {})->terminal_cells, TerminalCells::automatic);
  EXPECT_EQ(parse_options({"--terminal-cells=braille"}, {})->terminal_cells,
            TerminalCells::braille);
  EXPECT_EQ(parse_options({"--terminal-cells=blocks"}, {})->terminal_cells, TerminalCells::blocks);
  const auto bad = parse_options({"--terminal-cells=dots"}, {});
  ASSERT_FALSE(bad);
  // Compared whole, unlike the fragments in BadOptions, so any change to the wording or to the
  // hint shows here.
  EXPECT_EQ(bad.error(), "unknown terminal cells 'dots' (use braille or blocks)");
}

TEST(Options, ScalingByName) {
  EXPECT_EQ(parse_options({}, {})->scaling, Scaling::sharp);
  // A round trip: each name that to_string gives must be accepted by the parser and lead back to
  // the same value. A new Scaling value has to be added to this list by hand.
  for (const Scaling scaling : {Scaling::sharp, Scaling::integer, Scaling::nearest}) {
    auto parsed = parse_options({"--scaling=" + to_string(scaling)}, {});
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->scaling, scaling);
  }
}

TEST(Options, BadOptions) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--nope"}, "unknown option --nope"},
      {{"--display"}, "needs a value"},
      {{"--display=tv"}, "unknown display"},
      {{"--mount=CC"}, "bad --mount"},
      {{"--mount=%:/x"}, "bad --mount"},
      {{"--scale=0"}, "bad --scale"},
      {{"--mono=1"}, "takes no value"},
      {{"--force=yes"}, "takes no value"},
      {{"--export"}, "needs a value"},
      {{"--terminal-graphics=svg"}, "unknown terminal graphics"},
      {{"--scaling=blurry"}, "unknown scaling"},
      {{"--scaling"}, "needs a value"},
  };
  for (const auto& c : cases) {
    // Reads the first argument, so a row may not have an empty list.
    SCOPED_TRACE(c.args[0]);
    // Both program options are declared for every row; without that, "--export" and "--force=yes"
    // would be unknown options and never reach the checks on values.
    auto parsed = parse_options(c.args, {{"export", true}, {"force", false}});
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().find(c.message), std::string::npos) << parsed.error();
  }
}

}  // namespace
}  // namespace platform
