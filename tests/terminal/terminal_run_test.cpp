// The built programs on the terminal display, run in tmux: what the screen
// shows, keys typed through the terminal, and the terminal given back on
// every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#include "pty_terminal.h"
#include "support/process.h"
#include "support/tools.h"
#include "tmux_session.h"

namespace terminal_test {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::TempDir;

bool contains_braille(const std::vector<std::string>& screen) {
  // U+2800 to U+28FF are E2 A0 80 to E2 A3 BF in UTF-8.
  for (const std::string& row : screen) {
    for (std::size_t i = 0; i + 1 < row.size(); ++i) {
      const auto lead = static_cast<unsigned char>(row[i]);
      const auto next = static_cast<unsigned char>(row[i + 1]);
      if (lead == 0xe2 && (next & 0xfc) == 0xa0) return true;
    }
  }
  return false;
}

bool contains_blocks(const std::vector<std::string>& screen) {
  // The quadrant and half blocks, U+2580 to U+259F: E2 96 80 to E2 96 9F.
  for (const std::string& row : screen) {
    for (std::size_t i = 0; i + 2 < row.size(); ++i) {
      const auto lead = static_cast<unsigned char>(row[i]);
      const auto next = static_cast<unsigned char>(row[i + 1]);
      const auto last = static_cast<unsigned char>(row[i + 2]);
      if (lead == 0xe2 && next == 0x96 && last >= 0x80 && last <= 0x9f) return true;
    }
  }
  return false;
}

// A graphics screen in cells: Braille dots or blocks.
bool contains_picture(const std::vector<std::string>& screen) {
  return contains_braille(screen) || contains_blocks(screen);
}

bool wait_for_picture(TmuxSession& session) {
  for (int tries = 0; tries < 200; ++tries) {
    if (contains_picture(session.screen())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string repeat(const std::string& s, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += s;
  return out;
}

std::string quoted(const std::string& s) {
  return "'" + s + "'";
}

class TerminalRun : public testing::Test {
 protected:
  void SetUp() override {
    LUXO_REQUIRE_TOOL(LUXO_TERMINAL_BUILT, "the terminal display (ncursesw)");
    auto tmux = find_tmux();
    LUXO_REQUIRE_TOOL(tmux.has_value(), "tmux");
    tmux_ = *tmux;
  }

  // Runs the program in a new tmux session inside a shell script that notes
  // the tty modes before and after and the exit status.
  std::unique_ptr<TmuxSession> start(const std::string& binary,
                                     const std::vector<std::string>& args, int columns = 80,
                                     int rows = 25, const std::string& env = "") {
    std::string command = env + " LC_ALL=C.UTF-8 " + quoted(binary) + " --display=terminal";
    for (const std::string& arg : args) command += " " + quoted(arg);
    const std::string dir = quoted(run_dir_.str());
    // The script's shell outlives Ctrl-C (its trap), the program does not.
    test_support::write_text(run_dir_.path() / "run.sh",
                             "trap : INT\nstty -g > " + dir + "/stty.before\n" + command + "\n" +
                                 "echo $? > " + dir + "/status\n" + "stty -g > " + dir +
                                 "/stty.after\n" + "exec sleep 600\n");
    return std::make_unique<TmuxSession>(tmux_, run_dir_.path(),
                                         "sh " + quoted((run_dir_.path() / "run.sh").string()),
                                         columns, rows);
  }

  // Presses `keys` until `text` shows, for a screen that empties the
  // keyboard once it is shown (the banner, the exit question): keys that
  // come before the emptying are lost and are pressed again.
  static bool press_until_shown(TmuxSession& session, const std::vector<std::string>& keys,
                                const std::string& text) {
    for (int tries = 0; tries < 5; ++tries) {
      session.keys(keys);
      if (session.wait_for(text, 2000)) return true;
    }
    return false;
  }

  // Presses `keys` until the program has ended, as press_until_shown does.
  bool press_until_ended(TmuxSession& session, const std::vector<std::string>& keys) {
    for (int tries = 0; tries < 5; ++tries) {
      session.keys(keys);
      if (wait_for_file(run_dir_.path() / "status", 2000)) return true;
    }
    return false;
  }

  // The exit status once the program has ended, or -1.
  int exit_status() {
    if (!wait_for_file(run_dir_.path() / "status") ||
        !wait_for_file(run_dir_.path() / "stty.after"))
      return -1;
    return std::stoi(read_text(run_dir_.path() / "status"));
  }

  void expect_terminal_restored(TmuxSession& session) {
    EXPECT_EQ(read_text(run_dir_.path() / "stty.after"),
              read_text(run_dir_.path() / "stty.before"));
    EXPECT_EQ(session.pane_format("#{alternate_on}"), "0");  // back on the normal screen
    EXPECT_EQ(session.pane_format("#{cursor_flag}"), "1");   // cursor shown
  }

  // The program itself: the child of the script's shell.
  int program_pid(TmuxSession& session) {
    const int shell = std::stoi(session.pane_format("#{pane_pid}"));
    for (int tries = 0; tries < 100; ++tries) {
      if (const int pid = child_pid(shell)) return pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  std::string tmux_;
  TempDir run_dir_;
};

TEST(TerminalDisplay, WithoutATerminalItRefusesToStart) {
  const auto result = test_support::run_program(PROBE_BINARY, {"--display=terminal"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("terminal"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

TEST_F(TerminalRun, ProbeReadsALineDecodesKeysAndLeavesCleanly) {
  auto session = start(PROBE_BINARY, {});
  ASSERT_TRUE(session->wait_for("Probe ready"));
  session->type("bob");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Hello, bob"));
  // At most 15 keys at a time: the BIOS buffer holds no more.
  session->keys({"F1", "C-Home", "M-d", "NPage", "Home", "End", "IC", "DC"});
  EXPECT_TRUE(session->wait_for("<F1><Ctrl-Home><Alt-D><PgDn><Home><End><Ins><Del>"));
  session->keys({"PPage", "C-Left", "C-Right", "Up", "F10", "Tab", "z"});
  EXPECT_TRUE(session->wait_for("<PgUp><Ctrl-Left><Ctrl-Right><Up><F10><Tab><z>"));
  session->keys({"Escape"});  // a lone ESC ends the probe with status 3
  EXPECT_EQ(exit_status(), 3);
  expect_terminal_restored(*session);
}

TEST_F(TerminalRun, EveryWayOutRestoresTheTerminal) {
  const struct {
    const char* what;
    const char* key;  // sent through the terminal, or
    int signal;       // sent to the program
    int status;       // as the shell reports it
  } cases[] = {
      {"Ctrl-C", "C-c", 0, 128 + SIGINT},
      {"terminate signal", nullptr, SIGTERM, 128 + SIGTERM},
      {"hang-up signal", nullptr, SIGHUP, 128 + SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto session = start(PROBE_BINARY, {});
    ASSERT_TRUE(session->wait_for("Probe ready"));
    if (c.key) {
      session->keys({c.key});
    } else {
      const int pid = program_pid(*session);
      ASSERT_GT(pid, 0);
      kill(pid, c.signal);
    }
    EXPECT_EQ(exit_status(), c.status);
    expect_terminal_restored(*session);
    fs::remove(run_dir_.path() / "status");
    fs::remove(run_dir_.path() / "stty.after");
  }
}

// The terminal module's restore and the program's removal of unfinished
// files are both actions of the program's one owner of the ending signals:
// the program's handlers, installed when its first temporary file is made
// (after the module's action was added), replace no restore of the module.
TEST_F(TerminalRun, ASignalBothRestoresTheTerminalAndRemovesUnfinishedFiles) {
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    auto session = start(PROBE_BINARY, {}, 80, 25,
                         "cd " + quoted(run_dir_.str()) + " && LUXO_NAMED_TEMPORARIES=1");
    ASSERT_TRUE(session->wait_for("Probe ready"));
    session->keys({"Enter", "o"});
    ASSERT_TRUE(session->wait_for("temp open"));
    const auto temporaries = [&] {
      int count = 0;
      for (const auto& entry : fs::directory_iterator(run_dir_.path()))
        count += entry.path().filename().string().starts_with(".part-");
      return count;
    };
    ASSERT_EQ(temporaries(), 1);
    const int pid = program_pid(*session);
    ASSERT_GT(pid, 0);
    kill(pid, signal_number);
    EXPECT_EQ(exit_status(), 128 + signal_number);
    expect_terminal_restored(*session);
    EXPECT_EQ(temporaries(), 0);
    fs::remove(run_dir_.path() / "status");
    fs::remove(run_dir_.path() / "stty.after");
  }
}

TEST_F(TerminalRun, GraphicsScreensFitTheTerminalAndFollowItsSize) {
  auto session = start(PROBE_BINARY, {});
  ASSERT_TRUE(session->wait_for("Probe ready"));
  session->keys({"Enter", "g"});
  ASSERT_TRUE(session->wait_for("two"));
  auto screen = session->screen();
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(screen[1], "  two");  // character cell row 2, column 3
  EXPECT_NE(screen[12], "");      // the line across the middle

  session->resize(60, 20);
  EXPECT_TRUE(session->wait_for("The terminal is too small: 60 x 20"));

  // 100 x 30: the screen 80 cells wide and centred, 30 rows tall.
  session->resize(100, 30);
  ASSERT_TRUE(session->wait_for("two"));
  screen = session->screen();
  ASSERT_GE(screen.size(), 2u);
  EXPECT_EQ(screen[1].find("two"), 12u);

  session->keys({"f"});
  EXPECT_TRUE(session->wait_for("four"));
  session->keys({"t", "x"});
  EXPECT_TRUE(session->wait_for("<x>"));
  session->keys({"Escape"});
  EXPECT_EQ(exit_status(), 3);
}

// Ctrl-L repaints a terminal that something else wrote on, unless a field
// is being edited (the text screen shows its cursor): there the key is the
// program's.
TEST_F(TerminalRun, CtrlLRepaintsOutsideAField) {
  auto session = start(PROBE_BINARY, {});
  ASSERT_TRUE(session->wait_for("Probe ready"));
  session->keys({"Enter", "g"});
  ASSERT_TRUE(session->wait_for("two"));
  session->scribble("\x1b[10;10HSCRIBBLED");
  ASSERT_TRUE(session->wait_for("SCRIBBLED"));
  session->keys({"C-l"});
  EXPECT_TRUE(session->wait_until_gone("SCRIBBLED"));
  EXPECT_EQ(session->screen()[1], "  two");

  // Back on the text screen the probe shows its cursor: Ctrl-L is a key.
  session->keys({"t"});
  ASSERT_TRUE(session->wait_until_gone("two"));
  session->keys({"C-l", "x"});
  EXPECT_TRUE(session->wait_for("<byte 12><x>"));
  session->keys({"Escape"});
  EXPECT_EQ(exit_status(), 3);
}

TEST_F(TerminalRun, AWaitingProgramSleeps) {
  auto session = start(PROBE_BINARY, {});
  ASSERT_TRUE(session->wait_for("Probe ready"));
  const int pid = program_pid(*session);
  ASSERT_GT(pid, 0);
  const auto cpu_ticks = [pid] {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15; ++i) {
      rest >> field;
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
  };
  const long before = cpu_ticks();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long used = cpu_ticks() - before;
  EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 2) << "ticks of CPU time in 2 s of waiting";
  session->keys({"Enter", "Escape"});
  EXPECT_EQ(exit_status(), 3);
}

// tmux takes a kitty graphics query for the pane's title: both programs
// ask only through its passthrough (which goes nowhere here, with no
// client attached), keep the title and show the screens in cells.
TEST_F(TerminalRun, InTmuxThePaneKeepsItsTitle) {
  // tmux's title for a pane: the host name, up to its first dot.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  const std::string title = std::string(host).substr(0, std::string(host).find('.'));
  TempDir drive;
  fs::copy_file(fs::path(SAMPLES_DIR) / "RINGS.MAC", drive.path() / "RINGS.MAC");
  {
    auto session = start(LUXO_BINARY, {"--mount=C:" + drive.str()});
    ASSERT_TRUE(session->wait_for("Press any key to begin ..."));
    session->keys({"Space"});
    ASSERT_TRUE(session->wait_for("Enter filename"));
    session->type("rings");
    session->keys({"Enter"});
    EXPECT_TRUE(wait_for_picture(*session));
    EXPECT_EQ(session->pane_format("#{pane_title}"), title);
  }
  auto session = start(VORN_BINARY, {"--mount=C:" + drive.str()});
  ASSERT_TRUE(session->wait_for("F9/10 Quit;"));
  EXPECT_EQ(session->pane_format("#{pane_title}"), title);
}

TEST_F(TerminalRun, ViewerListsShowsAPictureWithItsHelpAndBossScreen) {
  TempDir drive;
  for (const char* name : {"RINGS.MAC", "WAVES.MAC"})
    fs::copy_file(fs::path(SAMPLES_DIR) / name, drive.path() / name);
  auto session = start(LUXO_BINARY, {"--mount=C:" + drive.str()});
  ASSERT_TRUE(session->wait_for("Press any key to begin ..."));
  ASSERT_TRUE(
      press_until_shown(*session, {"Space"}, "Enter filename (.MAC used if no extension):"));
  auto screen = session->screen();
  EXPECT_EQ(screen[0],
            "RETURN exits; Drive &/or Directory &/or File Spec changes File Display, or");
  EXPECT_EQ(screen[3], "C:\\");
  EXPECT_EQ(screen[4], "RINGS   .MAC      WAVES   .MAC");
  EXPECT_TRUE(session->wait_for("Bytes free"));

  session->type("rings");
  session->keys({"Enter"});
  EXPECT_TRUE(wait_for_picture(*session));

  // The help panel drawn on the picture is read back as text.
  session->keys({"F1"});
  EXPECT_TRUE(session->wait_for("F1/F8 Help Menu"));
  EXPECT_TRUE(session->wait_for("L toggles between Landscape and Portrait views."));
  // Wider, the help stays whole lines of words, on whole terminal cells.
  session->resize(200, 60);
  EXPECT_TRUE(session->wait_for("L toggles between Landscape and Portrait views."));
  EXPECT_TRUE(session->wait_for("D reDisplays current screen (refreshes)."));
  session->resize(80, 25);

  session->keys({"IC"});
  EXPECT_TRUE(session->wait_for("C:\\ >"));
  session->keys({"C-Home"});  // the only way back from a BOSS screen
  EXPECT_TRUE(wait_for_picture(*session));

  // D shows the picture anew, over whatever else wrote on the terminal.
  session->scribble("\x1b[5;5HSCRIBBLED");
  ASSERT_TRUE(session->wait_for("SCRIBBLED"));
  session->keys({"d"});
  EXPECT_TRUE(session->wait_until_gone("SCRIBBLED"));
  EXPECT_TRUE(contains_picture(session->screen()));

  session->keys({"Escape"});
  ASSERT_TRUE(session->wait_for("Enter filename (.MAC used if no extension):"));
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("RETURN to Exit, any other to get back to prompt:"));
  ASSERT_TRUE(press_until_ended(*session, {"Enter"}));
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_restored(*session);
}

// The distinct 256-colour backgrounds in a capture with colours.
std::set<std::string> backgrounds(const std::string& colours) {
  std::set<std::string> found;
  for (std::size_t at = colours.find("48;5;"); at != std::string::npos;
       at = colours.find("48;5;", at + 1))
    found.insert(colours.substr(at + 5, colours.find_first_not_of("0123456789", at + 5) - at - 5));
  return found;
}

bool contains(const std::vector<std::string>& screen, const std::string& text) {
  for (const std::string& row : screen) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

// The longest run of cells on one row of a capture with colours whose
// background is the 256-colour `colour`.
int longest_background_run(const std::string& colours, int colour) {
  int longest = 0, run = 0, background = -1;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const char ch = colours[i];
    if (ch == '\n') {
      run = 0;
      continue;
    }
    if (ch == '\x1b' && i + 1 < colours.size() && colours[i + 1] == '[') {
      const std::size_t end = colours.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
      if (end == std::string::npos) break;
      if (colours[end] == 'm') {
        // Parameters: 48;5;N sets the background, 49 or 0 (or none) resets.
        std::vector<int> numbers;
        std::size_t at = i + 2;
        while (at < end) {
          const std::size_t next = std::min(colours.find(';', at), end);
          numbers.push_back(next > at ? std::atoi(colours.c_str() + at) : 0);
          at = next + 1;
        }
        if (numbers.empty()) background = -1;
        for (std::size_t n = 0; n < numbers.size(); ++n) {
          if (numbers[n] == 48 && n + 2 < numbers.size() && numbers[n + 1] == 5) {
            background = numbers[n + 2];
            n += 2;
          } else if (numbers[n] == 38 && n + 2 < numbers.size() && numbers[n + 1] == 5) {
            n += 2;
          } else if (numbers[n] == 49 || numbers[n] == 0) {
            background = -1;
          }
        }
      }
      i = end;
      continue;
    }
    if ((static_cast<unsigned char>(ch) & 0xc0) == 0x80) continue;  // inside a character
    run = background == colour ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// The four-colour screen of GREYS scrolled down, where rows of the
// picture are pure white: white cells, not a near tone (light cyan, 195)
// carried across the row from its first cell.
TEST_F(TerminalRun, FourColourWhiteRowsStayWhite) {
  TempDir drive;
  fs::copy_file(fs::path(SAMPLES_DIR) / "GREYS.MAC", drive.path() / "GREYS.MAC");
  auto session = start(LUXO_BINARY, {"--mount=C:" + drive.str()}, 100, 40, "TERM=xterm-256color");
  ASSERT_TRUE(session->wait_for("Press any key to begin ..."));
  session->keys({"Space"});
  ASSERT_TRUE(session->wait_for("Enter filename (.MAC used if no extension):"));
  session->type("greys");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_until_gone("Enter filename"));
  session->keys({"Down"});
  session->keys({"Down"});
  session->keys({"p"});
  // Until the screen has its tones and stands still.
  std::string colours, before;
  for (int tries = 0; tries < 100; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    colours = session->screen_with_colours();
    if (backgrounds(colours).size() >= 8 && colours == before) break;
    before = colours;
  }
  ASSERT_GE(backgrounds(colours).size(), 8u);
  EXPECT_NE(colours.find("48;5;231"), std::string::npos);  // white
  EXPECT_LT(longest_background_run(colours, 195), 10);
}

// The grey bands of GREYS on the four-colour screen, in each kind of
// terminal: graded tones with 256 colours, dots by brightness without
// colours, shades and half blocks on the Linux console.
TEST_F(TerminalRun, FourColourTonesInEachKindOfTerminal) {
  TempDir drive;
  fs::copy_file(fs::path(SAMPLES_DIR) / "GREYS.MAC", drive.path() / "GREYS.MAC");
  for (const char* term : {"xterm-256color", "vt100", "linux"}) {
    SCOPED_TRACE(term);
    auto session =
        start(LUXO_BINARY, {"--mount=C:" + drive.str()}, 80, 25, std::string("TERM=") + term);
    ASSERT_TRUE(session->wait_for("Press any key to begin ..."));
    session->keys({"Space"});
    ASSERT_TRUE(session->wait_for("Enter filename (.MAC used if no extension):"));
    session->type("greys");
    session->keys({"Enter"});
    ASSERT_TRUE(session->wait_until_gone("Enter filename"));
    session->keys({"p"});
    const std::string kind = term;
    const auto shows_tones = [&] {
      const auto screen = session->screen();
      if (kind == "xterm-256color") return backgrounds(session->screen_with_colours()).size() >= 8;
      if (kind == "vt100") return contains_braille(screen);
      return !contains_braille(screen) &&
             (contains(screen, "\u2580") || contains(screen, "\u2584") ||
              contains(screen, "\u2592"));
    };
    bool shown = false;
    for (int tries = 0; tries < 100 && !shown; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      shown = shows_tones();
    }
    EXPECT_TRUE(shown);
    session->keys({"Escape"});
    ASSERT_TRUE(session->wait_for("Enter filename (.MAC used if no extension):"));
    session->keys({"Enter"});
    ASSERT_TRUE(session->wait_for("RETURN to Exit, any other to get back to prompt:"));
    session->keys({"Enter"});
    EXPECT_EQ(exit_status(), 0);
    fs::remove(run_dir_.path() / "status");
    fs::remove(run_dir_.path() / "stty.after");
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool k_slowed_down = true;
#else
constexpr bool k_slowed_down = false;
#endif

// The size of a file once it has stopped growing for a while.
std::uintmax_t settled_size(const fs::path& path) {
  std::uintmax_t size = 0;
  for (int still = 0, tries = 0; still < 6 && tries < 200; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::error_code ec;
    const std::uintmax_t now = fs::file_size(path, ec);
    still = !ec && now == size ? still + 1 : 0;
    if (!ec) size = now;
  }
  return size;
}

// What the terminal is sent for a scroll step through RINGS, counted by
// script(1) between the program and tmux: the two-colour screen in blocks
// of greys (as a 256-colour terminal gets it) and in Braille, the
// four-colour screen in blocks of mean tones in 256 colours.
TEST_F(TerminalRun, AScrollStepIsSentInFewBytes) {
  LUXO_REQUIRE_TOOL(test_support::have_tool("script"), "script(1)");
  TempDir drive;
  fs::copy_file(fs::path(SAMPLES_DIR) / "RINGS.MAC", drive.path() / "RINGS.MAC");
  for (const std::string cells : {"blocks", "braille"}) {
    SCOPED_TRACE(cells);
    TempDir dir;
    const fs::path log = dir.path() / "bytes.log";
    const std::string command =
        "TERM=xterm-256color LC_ALL=C.UTF-8 script -q -f -c " +
        quoted(quoted(LUXO_BINARY) + " --display=terminal --terminal-cells=" + cells +
               " --mount=C:" + quoted(drive.str())) +
        " " + quoted(log.string());
    TmuxSession session(tmux_, dir.path(), command, 80, 25);
    ASSERT_TRUE(session.wait_for("Press any key to begin ..."));
    session.keys({"Space"});
    ASSERT_TRUE(session.wait_for("Enter filename (.MAC used if no extension):"));
    session.type("rings");
    session.keys({"Enter"});
    ASSERT_TRUE(wait_for_picture(session));
    // A loaded machine may take a while to start answering a key: wait
    // for the first bytes of the answer, then for the rest.
    const auto answer = [&](const std::string& key) {
      const std::uintmax_t before = settled_size(log);
      session.keys({key});
      for (int tries = 0; tries < 200; ++tries) {
        std::error_code ec;
        if (fs::file_size(log, ec) > before && !ec) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      return settled_size(log) - before;
    };
    const auto step = [&] { return answer("Down"); };
    // A program slowed down (by sanitizers) is shown between its steps as
    // well, which costs more: the bounds hold for the program at speed.
    const std::uintmax_t slack = k_slowed_down ? 4 : 1;
    const std::uintmax_t two_colour = step();
    EXPECT_GT(two_colour, 1000u);
    EXPECT_LE(two_colour, 4700u * slack);
    answer("p");
    const std::uintmax_t four_colour = step();
    EXPECT_GT(four_colour, 1000u);
    EXPECT_LE(four_colour, 10240u * slack);
    std::cout << "bytes of a scroll step at 80 x 25: two-colour in " << cells << " " << two_colour
              << ", four-colour " << four_colour << "\n";
    // The viewer ends, and script with it.
    session.keys({"Escape"});
    ASSERT_TRUE(session.wait_for("Enter filename (.MAC used if no extension):"));
    session.keys({"Enter"});
    ASSERT_TRUE(session.wait_for("RETURN to Exit, any other to get back to prompt:"));
    session.keys({"Enter"});
    EXPECT_TRUE(session.wait_until_gone("RETURN to Exit"));
  }
}

// The two-colour screen by kind of terminal: blocks where it has colours,
// Braille dots where it has none, and either as chosen.
TEST_F(TerminalRun, TwoColourCellsByTerminalAndChoice) {
  const struct {
    const char* term;
    const char* cells;  // the option, or none
    bool blocks;
  } cases[] = {
      {"xterm-256color", nullptr, true}, {"xterm-256color", "braille", false},
      {"vt100", nullptr, false},         {"vt100", "blocks", true},
      {"xterm", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + (c.cells ? c.cells : ""));
    std::vector<std::string> args;
    if (c.cells) args.push_back(std::string("--terminal-cells=") + c.cells);
    auto session = start(PROBE_BINARY, args, 80, 25, std::string("TERM=") + c.term);
    ASSERT_TRUE(session->wait_for("Probe ready"));
    session->keys({"Enter", "g"});
    ASSERT_TRUE(session->wait_for("two"));
    ASSERT_TRUE(wait_for_picture(*session));
    const auto screen = session->screen();
    EXPECT_EQ(contains_blocks(screen), c.blocks);
    EXPECT_EQ(contains_braille(screen), !c.blocks);
    EXPECT_NE(screen[12], "");  // the line across the middle, one pixel high
    session->keys({"Escape"});
    EXPECT_EQ(exit_status(), 3);
    fs::remove(run_dir_.path() / "status");
    fs::remove(run_dir_.path() / "stty.after");
  }
}

TEST_F(TerminalRun, ConverterMenuInColoursAndItsFunctionKeys) {
  TempDir drive;
  fs::copy_file(fs::path(SAMPLES_DIR) / "RINGS.MAC", drive.path() / "RINGS.MAC");
  test_support::write_text(drive.path() / "ART.TXT", "Hello world\r\n");
  // A terminal description with 256 colours, so that the colours are known.
  auto session = start(VORN_BINARY, {"--mount=C:" + drive.str()}, 80, 25, "TERM=xterm-256color");
  ASSERT_TRUE(session->wait_for("V O R N  --  Convert Printer Art to Paintexs / Vers."));
  ASSERT_TRUE(session->wait_for("Bytes free"));
  auto screen = session->screen();
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(screen[0],
            "\u2554" + repeat("\u2550", 38) + "\u2564" + repeat("\u2550", 39) + "\u2557");
  EXPECT_EQ(screen[1],
            "\u2551F1:  Current Directory:               \u2502F2:  Current Picture:          "
            "        \u2551");
  EXPECT_EQ(screen[7].substr(0, 3), "C:\\");
  EXPECT_EQ(screen[8].substr(0, 30), "ART     .TXT      RINGS   .MAC");
  EXPECT_EQ(screen[19].substr(67), "\u2551F9/10 Quit;\u2551");
  // Black on cyan for the menu, cyan on black for the status line: xterm
  // colours 16 and 37.
  const std::string colours = session->screen_with_colours();
  EXPECT_NE(colours.find("48;5;37"), std::string::npos);
  EXPECT_NE(colours.find("38;5;37"), std::string::npos);

  session->keys({"F6"});
  EXPECT_TRUE(session->wait_for("squeezed"));
  session->keys({"F7"});
  EXPECT_TRUE(session->wait_for("ENHANCED"));

  session->keys({"F2"});
  session->type("art.txt");
  session->keys({"Enter"});
  ASSERT_TRUE(session->wait_for("Picture has  1  lines and  11  columns."));
  session->keys({"F9"});  // back to the menu from the information screen
  ASSERT_TRUE(session->wait_for("ART     .TXT      RINGS   .MAC"));  // the list is back
  session->keys({"F10"});                                            // on the menu: the end
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_restored(*session);
}

// A terminal curses cannot open is refused with its real cause.
TEST(TerminalDisplay, ATerminalItCannotOpenIsRefusedWithTheCause) {
  LUXO_REQUIRE_TOOL(LUXO_TERMINAL_BUILT, "the terminal display (ncursesw)");
  const struct {
    const char* term;
    int columns, rows;
    const char* message;
  } cases[] = {
      {"", 80, 25, "luxo: the terminal display needs the terminal type, and TERM is not set"},
      {"xterm", 32768, 25,
       "luxo: the terminal is too large for the terminal display: 32768 x 25 characters (at most "
       "32767 either way)"},
      {"xterm", 80, 40000,
       "luxo: the terminal is too large for the terminal display: 80 x 40000 characters (at most "
       "32767 either way)"},
      {"nonesuch", 80, 25,
       "luxo: the terminal display does not know the terminal type \"nonesuch\""},
  };
  // A sanitizer build's program would report what curses keeps of the
  // terminal it could not open.
  setenv("LSAN_OPTIONS", "suppressions=" TERMINAL_LSAN_SUPP ":print_suppressions=0", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    PtyTerminal terminal(LUXO_BINARY, {"--display=terminal"}, c.columns, c.rows, 0, 0, {}, c.term);
    EXPECT_EQ(terminal.wait_for_exit(10000), 2);
    EXPECT_NE(terminal.output().find(std::string(c.message) + "\r\n"), std::string::npos)
        << terminal.output();
  }
}

}  // namespace
}  // namespace terminal_test
