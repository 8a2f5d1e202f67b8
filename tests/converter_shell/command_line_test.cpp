// The converter's command line: /BWMON, /DDIR=, /IDIR= and /CHARSET=, read
// into the help and data directories, the F1 field and the charset.
#include "converter/command_line.h"

#include <gtest/gtest.h>

#include "engine/backends/backend_factory.h"
#include "support/process.h"

namespace converter {
namespace {

// Checks how switches are read at two levels: functions that take the line as text and return a
// value, a problem or a list, and read_command_line, which takes the platform's program arguments
// and fills a State. Each test walks a table of cases, with SCOPED_TRACE naming the row in a
// failure. The State tests build a new Platform for each row, so a drive selected by one row
// cannot reach the next.
TEST(OptionValue, RunsToTheNextBlank) {
  struct Case {
    const char* line;
    // Tells a missing value (nullopt) from an empty one: both can follow "/IDIR=", depending on
    // whether a blank or the end of the line comes next.
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"....../IDIR=\\ART /BWMON", "\\ART"}, {"....../BWMON /IDIR=C:\\ART", "C:\\ART"},
      {"....../IDIR= /BWMON", ""},     // a blank at once: an empty value
      {"....../IDIR=", std::nullopt},  // nothing after the "="
      {"....../BWMON", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(option_value(c.line, "/IDIR="), c.value);
  }
}

// One row: the arguments, then the State they must produce. Rows are filled in by position, so a
// field moved or inserted here shifts the meaning of all rows below.
struct Started {
  std::string args;
  std::string dir_spec;
  std::string dir_part;
  char data_drive;
  std::string help_dir;
  char help_drive;
  char current_drive;  // selected after reading the line
  int bw_monitor;
};

TEST(ReadCommandLine, DirectoriesDrivesAndColours) {
  const Started cases[] = {
      {"", "\\*.*", "", 'C', "", 'C', 'C', 0},
      {"/BWMON", "\\*.*", "", 'C', "", 'C', 'C', 1},
      {"/bwmon", "\\*.*", "", 'C', "", 'C', 'C', 1},  // the line is upper-cased
      {"/IDIR=pics", "PICS\\*.*", "PICS", 'C', "", 'C', 'C', 0},
      {"/IDIR=\\PICS", "\\PICS\\*.*", "\\PICS", 'C', "", 'C', 'C', 0},
      {"/IDIR=D:\\ART", "\\ART\\*.*", "\\ART", 'D', "", 'C', 'D', 0},
      {"/IDIR=Q:\\ART", "\\*.*", "", 'C', "", 'C', 'C', 0},  // no drive Q:
      {"/DDIR=D:\\HELP", "\\*.*", "", 'C', "\\HELP", 'D', 'C', 0},
      {"/DDIR=\\HELP /IDIR=\\ART\\*.TXT", "\\ART\\*.TXT", "\\ART", 'C', "\\HELP", 'C', 'C', 0},
      {"junk /IDIR=ART\\A.TXT more", "ART\\A.TXT", "ART", 'C', "", 'C', 'C', 0},
      {"/DDIR=", "\\*.*", "", 'C', "", 'C', 'C', 0},
  };
  for (const Started& c : cases) {
    SCOPED_TRACE(c.args);
    test_support::TempDir c_drive;
    test_support::TempDir d_drive;
    platform::Options options;
    options.display = platform::DisplayKind::headless;
    // C: and D: are the drives mounted here, which is what makes Q: a missing drive and sends its
    // row back to "\*.*" on C:.
    options.mounts = {{'C', c_drive.str()}, {'D', d_drive.str()}};
    // An empty row passes no argument at all. Otherwise the whole text goes in as a single
    // argument, even when it holds several switches.
    if (!c.args.empty()) options.program_args = {c.args};
    platform::Platform pf(options, platform::make_headless_backend(), {});
    State st(pf);
    read_command_line(st);
    EXPECT_EQ(st.start_dir, "C:\\");
    EXPECT_EQ(st.dir_spec, c.dir_spec);
    EXPECT_EQ(st.dir_part, c.dir_part);
    EXPECT_EQ(st.data_drive, c.data_drive);
    EXPECT_EQ(st.help_dir, c.help_dir);
    EXPECT_EQ(st.help_drive, c.help_drive);
    EXPECT_EQ(st.current_drive, c.current_drive);
    // The DOS layer counts drives from A: = 0, so 'D' must appear there as 3. This proves that the
    // drive was really selected and not just noted in the State.
    EXPECT_EQ(pf.dos().current_drive(), c.current_drive - 'A');
    EXPECT_EQ(st.bw_monitor, c.bw_monitor);
    // Stays C: even in the row where /IDIR= has selected D:.
    EXPECT_EQ(st.previous_drive, 'C');
  }
}

TEST(ReadCommandLine, Charset) {
  const struct {
    const char* args;
    Charset charset;
  } cases[] = {
      {"", Charset::bytes},
      {"/CHARSET=UTF8", Charset::utf8},
      {"/charset=utf-8 /BWMON", Charset::utf8},  // the line is upper-cased
      {"/BWMON /CHARSET=CP437", Charset::cp437},
      {"/CHARSET=EBCDIC", Charset::bytes},  // unknown values are ignored
      {"/CHARSET= UTF8", Charset::bytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    test_support::TempDir c_drive;
    platform::Options options;
    options.display = platform::DisplayKind::headless;
    options.mounts = {{'C', c_drive.str()}};
    if (*c.args != 0) options.program_args = {c.args};
    platform::Platform pf(options, platform::make_headless_backend(), {});
    State st(pf);
    read_command_line(st);
    EXPECT_EQ(st.charset, c.charset);
  }
}

// The function takes the line in any case but quotes the switch in capitals. No /CHARSET= at all
// is no problem, while one followed by a blank counts as naming nothing.
TEST(CommandLine, ACharsetSwitchThatNamesNoneIsAProblem) {
  const struct {
    const char* line;
    std::optional<std::string> problem;
  } cases[] = {
      {"", std::nullopt},
      {"/BWMON", std::nullopt},
      {"/charset=utf8", std::nullopt},
      {"/CHARSET=UTF-8 /BWMON", std::nullopt},
      {"/IDIR=ART /Charset=cp437", std::nullopt},
      {"/charset=latin1", "/CHARSET=LATIN1: unknown charset (use UTF8 or CP437)"},
      {"/CHARSET=", "/CHARSET= names no charset (use UTF8 or CP437)"},
      {"/CHARSET= UTF8", "/CHARSET= names no charset (use UTF8 or CP437)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(charset_switch_problem(c.line), c.problem);
  }
}

// Results keep the order of the line. "/DDIR" without its "=" is unknown, and in "/BWMON/Q" the
// known switch is taken out and "/Q" remains.
TEST(CommandLine, UnknownSwitchesAreFound) {
  const struct {
    const char* line;
    std::vector<std::string> unknown;
  } cases[] = {
      {"......", {}},
      {"....../BWMON /IDIR=C:\\ART /DDIR=\\HELP /CHARSET=UTF8", {}},
      {"....../BWMON/IDIR=ART", {}},  // one after the other in a word
      {"....../IDIR=A/B/C", {}},      // a value is not looked into
      {"....../BWMONO", {}},          // found anywhere, as the switches are
      {"....../FOO", {"/FOO"}},
      {"....../DDIR /X=1 /BWMON/Q", {"/DDIR", "/X=1", "/Q"}},
      {"......WORDS ARE IGNORED /HELP", {"/HELP"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(unknown_switches(c.line), c.unknown);
  }
}

}  // namespace
}  // namespace converter
