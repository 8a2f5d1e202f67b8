// The built viewer end to end: each scenario mounts a fresh folder as C:,
// types a key script on the headless display and reads the snapshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/display/layout.h"
#include "engine/platform/video.h"
#include "support/process.h"
#include "support/tools.h"
#include "view/help_screens.h"
#include "view/picture_file.h"
#include "view_rig.h"
#include "viewer/banner.h"

namespace viewer::test {
namespace {

namespace fs = std::filesystem;
namespace layout = engine::layout;
using test_support::read_bytes;
using test_support::snapshot_lines;
using Bytes = std::vector<unsigned char>;

// The end of the banner and the file list, and the first sample loaded.
const std::string k_go = "Space ";
// Starts a viewing scenario: Space answers the banner, then the quoted name and Enter load the
// picture. The name is typed without an extension, so this also goes through the step that
// upper-cases it and adds .MAC.
const std::string k_rings = k_go + "\"rings\" Enter ";

// Snapshot rows are compared without trailing blanks, so lines taken from the banner and help
// modules go through here first. A line of nothing but spaces becomes empty, which is how a blank
// row reads.
std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

Bytes sample(const std::string& name) {
  return read_bytes(fs::path(SAMPLES_DIR) / name);
}

// What the engine shows and holds for a picture after a load and some
// commands, worked out by the same engine in this process. Checks against it
// test the plumbing of the program: the file it reads, the keys and screen
// kinds it sends, the screen and the dump it shows. What the engine draws is
// checked on its own in tests/display, and against netpbm below.
struct EngineResult {
  // Video memory as the last engine call left it.
  Bytes memory;
  // The whole bitmap buffer, including the first 1024 bytes that dump_of leaves out.
  Bytes bitmap;
};
// The keys run in order on one set of buffers, so a caller must list each command since the load,
// not just the last one. With no keys the result is the picture as first shown.
EngineResult engine_in_this_process(const Bytes& file,
                                    const std::vector<std::pair<KeyCode, uint8_t>>& keys) {
  auto buffers = std::make_unique<LoadedBuffers>();
  // A longer file is cut at the buffer's size. A shorter one leaves the tail of the buffer as
  // construction made it.
  std::copy_n(file.begin(), std::min(file.size(), engine::k_buffer_bytes),
              buffers->file_buffer.data());
  // The length is limited on its own, apart from the copy above. The minimum is taken in size_t
  // before the cast, so a huge file size cannot wrap to a small one.
  prepare_load(buffers->bitmap_buffer,
               static_cast<uint32_t>(std::min<std::size_t>(file.size(), k_max_picture_length)),
               LoadRequest::first);
  // Zeroed at the start, so bytes that the engine does not write compare as dark.
  std::array<uint8_t, platform::k_video_bytes> memory{};
  engine::engine_call(buffers->file_buffer, buffers->bitmap_buffer, memory);
  for (const auto& [key, screen_kind] : keys) {
    // The request and all the key fields are written again for each command, so the replay does
    // not depend on what the previous call left in them.
    buffers->bitmap_buffer[layout::k_request] = layout::k_request_command;
    buffers->bitmap_buffer[layout::k_key_kind] = key.kind();
    buffers->bitmap_buffer[layout::k_key_value] = key.value();
    buffers->bitmap_buffer[layout::k_screen_kind] = screen_kind;
    // A command for the four-colour screen draws on cleared memory, while a two-colour one draws
    // over what the previous call left.
    if (screen_kind == layout::k_screen_four_colour) memory.fill(0);
    engine::engine_call(buffers->file_buffer, buffers->bitmap_buffer, memory);
  }
  return {Bytes(memory.begin(), memory.end()),
          Bytes(buffers->bitmap_buffer.bytes.begin(), buffers->bitmap_buffer.bytes.end())};
}

// One run of the viewer with its folders and its outcome. The accessors read the snapshot files
// from disk on each call and keep nothing but the names of those found missing.
struct LuxoRun {
  test_support::RunResult result;
  test_support::TempDir drive;  // mounted as C:
  test_support::TempDir snaps;
  test_support::TempDir other;  // mounted as D: when a scenario asks

  // The lines of the snapshot of a Snap:NAME token (or "final"). A missing
  // snapshot fails the test, once, and reads as no lines.
  std::vector<std::string> lines(const std::string& snap) const {
    // No lines at all is the sign of a missing snapshot, so an empty file counts as missing too.
    auto all = snapshot_lines(snaps.path() / (snap + ".txt"));
    if (all.empty()) report_missing(snap);
    return all;
  }
  std::string header(const std::string& snap) const {
    const auto all = lines(snap);
    return all.empty() ? "(no snapshot " + snap + ")" : all[0];
  }
  // Text row r (from 1) of a text-screen snapshot.
  std::string row(const std::string& snap, int r) const {
    // The header takes index 0, so row r sits at index r with no offset; r = 0 would give the
    // header. A row past the end reads "(no row)", which cannot be mistaken for a blank row.
    const auto all = lines(snap);
    return r < static_cast<int>(all.size()) ? all[r] : "(no row)";
  }
  // The raw video memory saved beside the text snapshot. A file of the wrong size is reported and
  // still returned as read, so the caller's comparison works on the short data.
  Bytes vram(const std::string& snap) const {
    Bytes bytes = read_bytes(snaps.path() / (snap + ".vram"));
    if (bytes.size() != static_cast<std::size_t>(platform::k_video_bytes)) report_missing(snap);
    return bytes;
  }
  // The header without the cursor: the screen mode and the beeps so far.
  std::string screen(const std::string& snap) const {
    // "mode=text cursor=2,6 beeps=0" becomes "text beeps=0": the first space is at 9, so 4
    // characters are taken after "mode=", and the tail starts at the space before "beeps=". A
    // header without these parts comes back whole and shows up in the failure message.
    const std::string all = header(snap);
    const std::size_t mode_end = all.find(' ');
    const std::size_t beeps = all.find(" beeps=");
    if (mode_end == std::string::npos || beeps == std::string::npos) return all;
    return all.substr(5, mode_end - 5) + all.substr(beeps);
  }
  // Looks in the header line as well as in the rows. A missing snapshot gives false, but lines()
  // has then failed the test already, so an EXPECT_FALSE on it does not pass unnoticed.
  bool has_text(const std::string& snap, const std::string& text) const {
    for (const std::string& line : lines(snap)) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  // insert().second is true only the first time a name goes in, which keeps a check that reads
  // many rows of one missing snapshot from repeating the failure. ADD_FAILURE lets the check go
  // on.
  void report_missing(const std::string& snap) const {
    if (missing_.insert(snap).second)
      ADD_FAILURE() << "snapshot \"" << snap << "\" was not written (or is cut short)";
  }
  // Names already reported. It is mutable because checks get a const LuxoRun and still need to
  // record them.
  mutable std::set<std::string> missing_;
};

// One row of the table below. The fields are filled by position, so their order matters; args and
// env come last and may be left out. In keys, a Snap:NAME token saves the screen at that point
// under the name that check asks for.
struct Scenario {
  const char* name;
  std::string keys;
  // Runs before the viewer starts; nullptr leaves both drives empty.
  std::function<void(LuxoRun&)> setup;  // files on the drives
  std::function<void(const LuxoRun&)> check;
  std::vector<std::string> args = {};
  std::vector<std::string> env = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Scenario. Without it a failing parameter is printed as raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* os) {
  *os << scenario.name;
}

// Writes to C: only; files for D: are written straight into run.other. The name may hold a folder,
// as in "PICS/GREYS.MAC", which is created when it is not there.
void put(const LuxoRun& run, const std::string& name, const Bytes& bytes) {
  const fs::path path = run.drive.path() / name;
  fs::create_directories(path.parent_path());
  test_support::write_bytes(path, bytes);
}

// Gives the root of C: four entries: two pictures, a text file and a folder. The dump scenarios
// compare the number of entries with 4 or 5 to see whether a file was written, so a new entry here
// changes those numbers.
void samples(LuxoRun& run) {
  put(run, "RINGS.MAC", sample("RINGS.MAC"));
  put(run, "WAVES.MAC", sample("WAVES.MAC"));
  put(run, "NOTE.TXT", {'h', 'i'});
  fs::create_directory(run.drive.path() / "PICS");
  put(run, "PICS/GREYS.MAC", sample("GREYS.MAC"));
}

// A typed line: the text in the script's quotes, then RETURN.
std::string type(const std::string& text) {
  // The leading space lets the result follow a token that has none after it, such as "Snap:txt".
  // Backslash and quote get a backslash in front, so the path \pics goes into the script as
  // "\\pics".
  std::string quoted = " \"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" Enter ";
}

// The host file behind a DOS name, whatever case the drive gave it.
fs::path host_file(const fs::path& dir, const std::string& name) {
  // Only the host's name is upper-cased, so the caller must pass the name in capitals. No match
  // gives an empty path.
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string host = entry.path().filename().string();
    // toupper is undefined for negative values, so a plain char has to pass through unsigned char
    // first.
    for (char& c : host) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (host == name) return entry.path();
  }
  return {};
}

// Counts folders as well as files, and does not go down into them: PICS counts as one and the
// picture inside it is left out.
std::size_t file_count(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

const KeyCode k_down = KeyCode::extended(platform::scan::down);
const KeyCode k_page_down = KeyCode::extended(platform::scan::page_down);
constexpr uint8_t k_two = layout::k_screen_two_colour;
constexpr uint8_t k_four = layout::k_screen_four_colour;

// The engine's screen for RINGS.MAC after the keys (plumbing checks).
Bytes rings_vram(std::vector<std::pair<KeyCode, uint8_t>> keys = {}) {
  // Without keys this is the freshly loaded picture, which scenarios also use to show that a
  // redraw, a reload or an unknown key left the picture as it was.
  return engine_in_this_process(sample("RINGS.MAC"), keys).memory;
}

// Asks the shell, whose "command -v" gives 0 when the name can be run. The name is put into the
// line unquoted, so it must be a plain command name.
bool have_tool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// What a netpbm command writes for a file; empty when it fails.
Bytes netpbm(const std::string& command, const fs::path& input) {
  // The output goes through a file in a folder local to this call, so it is read back before the
  // return. The command is unquoted and can carry options; the paths are in single quotes, which
  // allows spaces but not a single quote in them.
  const test_support::TempDir dir;
  const std::string line =
      command + " '" + input.string() + "' > '" + dir.file("out") + "' 2>/dev/null";
  if (std::system(line.c_str()) != 0) return {};
  return read_bytes(dir.file("out"));
}

// The first screen of a sample in the normal view, worked out from netpbm's
// reading of the file: picture rows 1 to 200 on the 200 lines, each lit
// where the paper is white, between 4 dark bytes on either side; nothing
// in the bytes past the 100 lines of each bank. Empty without netpbm.
Bytes first_screen_by_netpbm(const std::string& name) {
  const Bytes pbm = netpbm("macptopbm -extraskip 128", fs::path(SAMPLES_DIR) / name);
  const std::string header = "P4\n576 720\n";
  // 576 pixels are 72 bytes a row, so 720 rows make 51840 bytes, plus 11 for the header: 51851. A
  // failed command gives no bytes and is turned away by the same test.
  if (pbm.size() != header.size() + 720 * 72) return {};
  Bytes screen(platform::k_video_bytes, 0);
  for (int y = 0; y < 200; ++y) {
    const std::size_t line = static_cast<std::size_t>((y % 2) * 8192 + (y / 2) * 80);
    // PBM has a 1 for black and the screen a 1 for lit, so each byte is inverted: 0x0F becomes
    // 0xF0. The cast drops the upper bits that ~ sets after promotion to int.
    for (int x = 0; x < 72; ++x)
      screen[line + 4 + x] = static_cast<uint8_t>(~pbm[header.size() + y * 72 + x]);
  }
  return screen;
}

// The dumped stretch of the bitmap buffer: blocks 1 to blocks.
Bytes dump_of(const EngineResult& engine, std::size_t blocks) {
  // Block 0 is skipped. For 51 blocks this is bytes 1024 up to 53248, 52224 in all; for 41 it is
  // 41984. The buffer must hold at least blocks + 1 blocks.
  return Bytes(engine.bitmap.begin() + 1024,
               engine.bitmap.begin() + static_cast<std::ptrdiff_t>(1024 * (blocks + 1)));
}

// Compares only as many rows as it is given and says nothing of those below. It goes on after a
// mismatch, so one run shows all the rows that differ.
void expect_text_rows_from(const LuxoRun& run, const std::string& snap, int first_row,
                           const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(run.row(snap, first_row + static_cast<int>(i)), rows[i])
        << snap << " row " << first_row + i;
  }
}

// Spelled out here, not taken from help_lines(), so that a change of wording in the help module is
// noticed.
const std::string k_help_title = "---------------- F1/F8 Help Menu -----------------";

const std::string k_instruction =
    "RETURN exits; Drive &/or Directory &/or File Spec changes File Display, or";
const std::string k_prompt = "Enter filename (.MAC used if no extension):";

// Row 2 is compared only at its start, since more may follow the prompt. Row 3 is left to the
// caller, because messages such as "No such drive: Q:" appear there. Row 4 names the directory,
// and the list comes after it.
void expect_file_screen(const LuxoRun& run, const std::string& snap, const std::string& directory) {
  EXPECT_EQ(run.row(snap, 1), k_instruction) << snap;
  EXPECT_EQ(run.row(snap, 2).rfind(k_prompt, 0), 0u) << snap << ": " << run.row(snap, 2);
  EXPECT_EQ(run.row(snap, 4), directory) << snap;
}

// Each entry is a test of its own with its own folders, so the order does not matter. The names
// become parts of test names and must therefore be unique and made of letters, digits or
// underscores. The snapshot "final" needs no token in the script.
const Scenario k_scenarios[] = {
    // Start-up: the banner, any key, the adapter test; the exit question.
    {"BannerThenAnyKeyStarts", "Snap:banner R Snap:list Enter Snap:exit-question Enter", samples,
     [](const LuxoRun& run) {
       // The banner's fixed lines and its blank ones, then nothing below.
       const std::string title = run.row("banner", 1);
       // rfind with position 0 matches only at the start of the string, so this and the next check
       // fix the two ends of the title. The part between them is covered by the comparison with
       // banner_lines() below.
       EXPECT_EQ(title.rfind("L.U.X.O -- ", 0), 0u) << title;
       EXPECT_TRUE(title.ends_with(" -- Version 2.1")) << title;
       for (int blank : {4, 9, 17, 19, 21}) EXPECT_EQ(run.row("banner", blank), "") << blank;
       EXPECT_EQ(run.row("banner", 18), "====>  During Image Display, F1 key = Help  <====");
       EXPECT_EQ(run.row("banner", 20), "Press any key to begin ...");
       // Plumbing: every line of the banner module, in order.
       std::vector<std::string> banner;
       for (const std::string& line : banner_lines()) banner.push_back(rtrim(line));
       expect_text_rows_from(run, "banner", 1, banner);
       expect_file_screen(run, "list", "C:\\");
       EXPECT_EQ(run.row("exit-question", 1), "RETURN to Exit, any other to get back to prompt:");
       EXPECT_EQ(run.result.status, 0);
       // After the exit question is answered with RETURN, the viewer leaves an empty screen
       // behind.
       for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.row("final", r), "") << r;
     }},
    {"MonochromeRefusedAfterTheBanner",
     "Snap:banner Space",
     nullptr,
     [](const LuxoRun& run) {
       // The prompt is there before the key is pressed, and the refusal appears below it with the
       // banner still in place. The scenario needs no files because the viewer ends before the
       // list.
       EXPECT_EQ(run.row("banner", 20), "Press any key to begin ...");
       EXPECT_EQ(run.row("final", 20), "Press any key to begin ...");
       EXPECT_EQ(run.row("final", 21), "L.U.X.O. requires a Color Graphics Adaptor.  Sorry.");
       EXPECT_EQ(run.result.status, 1);
     },
     {"--mono"}},
    {"ExitQuestionAnyOtherKeyReturnsToTheList",
     k_go + "Enter R Snap:after-r Enter F1 Snap:after-f1 Enter Enter", samples,
     [](const LuxoRun& run) {
       // Enter on an empty line brings up the exit question. Both a letter and F1, a key without a
       // character, lead back to the list; the last two Enters then ask again and leave.
       expect_file_screen(run, "after-r", "C:\\");
       expect_file_screen(run, "after-f1", "C:\\");
       EXPECT_EQ(run.result.status, 0);
     }},

    // The file list and every way of changing it.
    {"ListsTheMatchingFiles", k_go + "Snap:list", samples,
     [](const LuxoRun& run) {
       // Names are padded to eight characters before the dot. NOTE is absent because the list
       // starts with the .MAC files, and GREYS because it lies in PICS.
       expect_file_screen(run, "list", "C:\\");
       EXPECT_TRUE(run.has_text("list", "RINGS   .MAC"));
       EXPECT_TRUE(run.has_text("list", "WAVES   .MAC"));
       EXPECT_FALSE(run.has_text("list", "NOTE"));
       EXPECT_FALSE(run.has_text("list", "GREYS"));
       EXPECT_TRUE(run.has_text("list", "Bytes free"));
       EXPECT_EQ(run.row("list", 3), "");
     }},
    {"LongListScrollsUnderThePrompt", k_go + "Snap:list",
     [](LuxoRun& run) {
       // A hundred names are more than the screen holds below the prompt. The files are empty
       // because the list needs only their names.
       for (int i = 0; i < 100; ++i) {
         char name[16];
         std::snprintf(name, sizeof name, "F%03d.MAC", i);
         put(run, name, {});
       }
     },
     [](const LuxoRun& run) {
       EXPECT_EQ(run.row("list", 1), k_instruction);
       EXPECT_EQ(run.row("list", 2).rfind(k_prompt, 0), 0u);
       EXPECT_FALSE(run.has_text("list", "F000    .MAC"));  // scrolled off the top
       EXPECT_TRUE(run.has_text("list", "F099    .MAC"));
       EXPECT_TRUE(run.has_text("list", "Bytes free"));
     }},
    {"PatternChangesTheList", k_go + type("*.txt") + "Snap:txt" + type("r?NGS.*") + "Snap:rings",
     samples,
     [](const LuxoRun& run) {
       // Patterns match whatever the case they are typed in. The second one replaces the first:
       // RINGS is back although *.txt had shut it out.
       EXPECT_TRUE(run.has_text("txt", "NOTE    .TXT"));
       EXPECT_FALSE(run.has_text("txt", "RINGS"));
       EXPECT_TRUE(run.has_text("rings", "RINGS   .MAC"));
       EXPECT_FALSE(run.has_text("rings", "WAVES"));
     }},
    {"PatternWithoutMatch", k_go + type("*.xyz") + "Snap:list", samples,
     [](const LuxoRun& run) {
       expect_file_screen(run, "list", "C:\\");
       // This message stands where the list would be, in row 5. Errors that leave the old list in
       // force use row 3 instead.
       EXPECT_EQ(run.row("list", 5), "No files found: *.XYZ");
     }},
    {"NoSuchDrive", k_go + type("q:") + "Snap:drive" + type("q:\\pics") + "Snap:drive-and-path",
     samples,
     [](const LuxoRun& run) {
       expect_file_screen(run, "drive", "C:\\");
       // The current drive stays C: and its list is shown again. With a path after the drive, as
       // in q:\pics, the message is still about the drive.
       EXPECT_EQ(run.row("drive", 3), "No such drive: Q:");
       EXPECT_TRUE(run.has_text("drive", "RINGS"));
       EXPECT_EQ(run.row("drive-and-path", 3), "No such drive: Q:");
     }},
    {"DriveChangeListsThatDrive", k_go + type("d:") + "Snap:drive-d" + type("c:") + "Snap:drive-c",
     [](LuxoRun& run) {
       samples(run);
       // GREYS.MAC is not in the root of C:, so seeing it in the list proves that D: was read.
       test_support::write_bytes(run.other.path() / "GREYS.MAC", sample("GREYS.MAC"));
     },
     [](const LuxoRun& run) {
       expect_file_screen(run, "drive-d", "D:\\");
       EXPECT_TRUE(run.has_text("drive-d", "GREYS   .MAC"));
       EXPECT_EQ(run.row("drive-d", 3), "");
       expect_file_screen(run, "drive-c", "C:\\");
     }},
    {"DirectoriesAbsoluteRelativeAndRoot",
     k_go + type("\\pics") + "Snap:pics" + type("\\") + "Snap:root" + type("pics\\") +
         "Snap:relative" + type("c:") + "Snap:drive-c" + type("..\\") + "Snap:parent",
     samples,
     [](const LuxoRun& run) {
       // The first line is an absolute path, "\" goes to the root, and "pics\" is taken from the
       // current directory. "c:" alone keeps the directory that the drive already had, so "..\"
       // still has a level to climb.
       expect_file_screen(run, "pics", "C:\\PICS");
       EXPECT_TRUE(run.has_text("pics", "GREYS   .MAC"));
       expect_file_screen(run, "root", "C:\\");
       expect_file_screen(run, "relative", "C:\\PICS");
       expect_file_screen(run, "drive-c", "C:\\PICS");  // the drive's own directory
       expect_file_screen(run, "parent", "C:\\");
     }},
    {"PathEndingInANameSetsThePattern", k_go + type("\\pics\\greys.mac") + "Snap:list", samples,
     [](const LuxoRun& run) {
       // The line is split at its last name: \PICS becomes the directory and GREYS.MAC the
       // pattern.
       expect_file_screen(run, "list", "C:\\PICS");
       EXPECT_TRUE(run.has_text("list", "GREYS   .MAC"));
       EXPECT_EQ(run.row("final", 1), k_instruction);  // nothing was loaded
     }},
    // Kept on purpose: a ".." makes the line's last name a pattern.
    {"DotsOfTheParentMakeTheNameAPattern", k_go + type("\\pics") + type("..\\rings") + "Snap:list",
     samples,
     [](const LuxoRun& run) {
       expect_file_screen(run, "list", "C:\\");
       // From C:\PICS the ".." leads to the root, where RINGS.MAC does exist. As a pattern, RINGS
       // gets no .MAC added and so matches nothing.
       EXPECT_EQ(run.row("list", 5), "No files found: RINGS");
     }},
    {"NoSuchDirectory", k_go + type("\\nope") + "Snap:list", samples,
     [](const LuxoRun& run) {
       expect_file_screen(run, "list", "C:\\");
       EXPECT_EQ(run.row("list", 3), "No such directory: \\NOPE");
       EXPECT_TRUE(run.has_text("list", "RINGS"));
     }},
    {"NewDriveStaysWhenItsDirectoryIsMissing", k_go + type("d:\\nope") + "Snap:list",
     [](LuxoRun& run) {
       samples(run);
       test_support::write_bytes(run.other.path() / "GREYS.MAC", sample("GREYS.MAC"));
     },
     [](const LuxoRun& run) {
       // The drive is changed before the directory is looked for, so the failure leaves the viewer
       // on D: with the list of D:.
       EXPECT_EQ(run.row("list", 3), "No such directory: \\NOPE");
       EXPECT_EQ(run.row("list", 4), "D:\\");
       EXPECT_TRUE(run.has_text("list", "GREYS   .MAC"));
       EXPECT_FALSE(run.has_text("list", "RINGS"));
     }},
    {"OverlongDirectoryIsRefusedWhole", k_go + type("\\" + std::string(100, 'a')) + "Snap:list",
     samples,
     [](const LuxoRun& run) {
       // The fixed part has 20 characters with the backslash, so the message has 120. At 80
       // columns it fills row 3 and puts 40 more at the start of row 4, which is why
       // expect_file_screen is not used here.
       const std::string typed = "No such directory: \\" + std::string(100, 'A');
       EXPECT_EQ(run.row("list", 3), typed.substr(0, 80));
       EXPECT_EQ(run.row("list", 4).rfind(typed.substr(80), 0), 0u) << run.row("list", 4);
     }},
    {"FileNotFound", k_go + type("nothere") + "Snap:list", samples,
     [](const LuxoRun& run) {
       expect_file_screen(run, "list", "C:\\");
       EXPECT_EQ(run.row("list", 3), "File not found: NOTHERE.MAC");
       EXPECT_TRUE(run.has_text("list", "RINGS"));
     }},
    {"OverlongNameIsNotCutIntoAnother", k_go + type(std::string(120, 'b')) + "Snap:list",
     [](LuxoRun& run) {
       samples(run);
       // The name that the typed one would become if it were cut to eight letters. With this file
       // there, cutting would load a picture instead of giving the message.
       put(run, "BBBBBBBB.MAC", sample("RINGS.MAC"));
     },
     [](const LuxoRun& run) {
       // 16 + 120 + 4 = 140 characters: 80 in row 3 and the other 60 at the start of row 4.
       const std::string message = "File not found: " + std::string(120, 'B') + ".MAC";
       EXPECT_EQ(run.row("list", 3), message.substr(0, 80));
       EXPECT_EQ(run.row("list", 4).rfind(message.substr(80), 0), 0u) << run.row("list", 4);
     }},
    {"OverlongPatternListsNothing", k_go + type("*.macro") + "Snap:list", samples,
     [](const LuxoRun& run) {
       expect_file_screen(run, "list", "C:\\");
       // Cut to three letters, the extension would turn this into *.MAC and list the pictures.
       EXPECT_EQ(run.row("list", 5), "No files found: *.MACRO");
     }},
    {"NameWithADotIsOnlyUpperCased", k_go + type("rings.") + "Snap:list", samples,
     [](const LuxoRun& run) { EXPECT_EQ(run.row("list", 3), "File not found: RINGS."); }},

    // Loading and viewing.
    {"LoadsAndShowsThePicture", k_rings + "Snap:picture", samples,
     [](const LuxoRun& run) {
       // The screen is checked first against the engine and then against netpbm, which does not
       // share its code. When netpbm gives nothing, only that second part is dropped.
       EXPECT_EQ(run.screen("picture"), "two-colour beeps=0");
       EXPECT_EQ(run.vram("picture"), rings_vram());
       const Bytes by_netpbm = first_screen_by_netpbm("RINGS.MAC");
       if (!by_netpbm.empty()) {
         EXPECT_EQ(run.vram("picture"), by_netpbm);
       }
     }},
    {"SecondPictureAndAPictureInADirectory",
     k_rings + "Esc " + type("waves") + "Snap:waves Enter " + type("pics\\") + type("greys") +
         "Snap:greys",
     samples,
     [](const LuxoRun& run) {
       // Each picture must equal one loaded into fresh buffers, so nothing of the picture shown
       // before may remain.
       EXPECT_EQ(run.vram("waves"), engine_in_this_process(sample("WAVES.MAC"), {}).memory);
       EXPECT_EQ(run.vram("greys"), engine_in_this_process(sample("GREYS.MAC"), {}).memory);
     }},
    {"CommandsReachTheEngine", k_rings + "Down Snap:down PgDn Snap:page-down", samples,
     [](const LuxoRun& run) {
       EXPECT_EQ(run.vram("down"), rings_vram({{k_down, k_two}}));
       // PgDn acts on the picture that Down has already moved, so the expected keys contain both.
       EXPECT_EQ(run.vram("page-down"), rings_vram({{k_down, k_two}, {k_page_down, k_two}}));
     }},
    {"KeyThatIsNoCommandBeepsAndRedraws", k_rings + "x Snap:x F2 Snap:f2", samples,
     [](const LuxoRun& run) {
       // The beep count runs on through the session, so the second unknown key brings it to 2. The
       // picture must still be the one without any command.
       EXPECT_EQ(run.screen("x"), "two-colour beeps=1");
       EXPECT_EQ(run.screen("f2"), "two-colour beeps=2");
       EXPECT_EQ(run.vram("f2"), rings_vram());
     }},
    {"FourColourScreenPerViewWithL",
     k_rings + "p Snap:colours l Snap:landscape l Snap:portrait p Snap:next-colours s Snap:smart",
     samples,
     [](const LuxoRun& run) {
       // The landscape view is still two-colour after p was pressed in the portrait view, and
       // going back with l finds the portrait view in four colours again. Then p stays in four
       // colours and s returns to two.
       EXPECT_EQ(run.screen("colours"), "four-colour beeps=0");
       EXPECT_EQ(run.vram("colours"), rings_vram({{KeyCode::character('P'), k_four}}));
       EXPECT_EQ(run.screen("landscape"), "two-colour beeps=0");
       EXPECT_EQ(run.screen("portrait"), "four-colour beeps=0");
       EXPECT_EQ(run.screen("next-colours"), "four-colour beeps=0");
       EXPECT_EQ(run.screen("smart"), "two-colour beeps=0");
     }},
    {"EscapeAndReturnLeaveToTheList",
     k_rings + "Esc Snap:after-esc " + type("rings") + "Enter Snap:after-enter", samples,
     [](const LuxoRun& run) {
       expect_file_screen(run, "after-esc", "C:\\");
       expect_file_screen(run, "after-enter", "C:\\");
     }},
    {"ReloadReadsTheFileAgain", k_rings + "z Snap:smoothed r Snap:reloaded", samples,
     [](const LuxoRun& run) {
       EXPECT_EQ(run.vram("smoothed"), rings_vram({{KeyCode::character('Z'), k_two}}));
       // Makes sure that z changed something. Otherwise the comparison after the reload would hold
       // even if r did nothing.
       EXPECT_NE(run.vram("smoothed"), rings_vram());
       EXPECT_EQ(run.screen("reloaded"), "two-colour beeps=0");
       EXPECT_EQ(run.vram("reloaded"), rings_vram());
     }},
    {"AnyBytesArePictures",
     k_go + type("empty") + "Snap:empty Esc " + type("junk") +
         "Snap:junk End PgDn l z i m p Snap:junk-colours",
     [](LuxoRun& run) {
       samples(run);
       put(run, "EMPTY.MAC", {});
       Bytes junk(100000);
       uint32_t x = 12345;
       // A generator with a fixed start gives the same junk on each run. Unsigned overflow wraps
       // by definition, and the top byte is used because the low bits of such a generator repeat
       // after short cycles.
       for (auto& b : junk) b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 24);
       put(run, "JUNK.MAC", junk);
     },
     [](const LuxoRun& run) {
       // A file without any bytes loads as a wholly dark picture instead of being refused.
       EXPECT_EQ(run.vram("empty"), Bytes(platform::k_video_bytes, 0));
       // The junk is read back from the drive, because the check has no access to the bytes made
       // in the setup.
       Bytes junk = read_bytes(host_file(run.drive.path(), "JUNK.MAC"));
       EXPECT_EQ(run.vram("junk"), engine_in_this_process(junk, {}).memory);
       // After scrolling and several commands on junk, this only asks that the viewer got through
       // to the four-colour screen. The runner adds that it ended normally.
       EXPECT_EQ(run.screen("junk-colours"), "four-colour beeps=0");
     }},

    // Help and the decoy screens.
    {"HelpOverTheTwoColourPicture", k_rings + "F1 Snap:help d Snap:redrawn F8 Snap:help-again",
     samples,
     [](const LuxoRun& run) {
       EXPECT_EQ(run.screen("help"), "two-colour beeps=0");
       const Bytes help = run.vram("help");
       EXPECT_TRUE(graphics_text_at(help, false, 3, 17, k_help_title));
       // Each line of the help module in its place.
       for (std::size_t i = 0; i < help_lines().size(); ++i) {
         EXPECT_TRUE(graphics_text_at(help, false, 3 + static_cast<int>(i), 17, help_lines()[i]))
             << i;
       }
       // The key that closes the help brings the picture back without a trace of the text, and F8
       // then gives byte for byte the same help as F1.
       EXPECT_EQ(run.vram("redrawn"), rings_vram());
       EXPECT_EQ(run.vram("help-again"), help);
     }},
    {"HelpOnTheTextScreenFromFourColour",
     k_rings + "p F1 Snap:help p Snap:closed F8 Snap:help-again Esc Snap:list", samples,
     [](const LuxoRun& run) {
       EXPECT_EQ(run.header("help").rfind("mode=text", 0), 0u);
       // 16 spaces put the text at column 17, the same place as on the graphics screen.
       EXPECT_EQ(run.row("help", 3), std::string(16, ' ') + k_help_title);
       EXPECT_EQ(run.row("help", 23),
                 std::string(16, ' ') + "  in memory.  Press R to reload image if need be.");
       EXPECT_EQ(run.row("help", 24), "");
       // Each line of the help module in its place.
       for (std::size_t i = 0; i < help_lines().size(); ++i) {
         EXPECT_EQ(run.row("help", 3 + static_cast<int>(i)),
                   std::string(16, ' ') + rtrim(std::string(help_lines()[i])));
       }
       EXPECT_EQ(run.row("help", 1), "");
       // The closing key acted on the picture: the next colorization.
       EXPECT_EQ(run.screen("closed"), "four-colour beeps=0");
       // One P from before the help and one from the key that closed it.
       EXPECT_EQ(run.vram("closed"), rings_vram({{KeyCode::character('P'), k_four},
                                                 {KeyCode::character('P'), k_four}}));
       EXPECT_EQ(run.header("help-again").rfind("mode=text", 0), 0u);
       expect_file_screen(run, "list", "C:\\");  // ESC closed the help and the view
     }},
    {"InsDecoyUntilCtrlHome",
     k_rings + "p Ins Snap:decoy Esc Enter F1 x Ins Snap:decoy-held Ctrl-Home Snap:back", samples,
     [](const LuxoRun& run) {
       EXPECT_EQ(run.header("decoy"), "mode=text cursor=2,6 beeps=0");
       EXPECT_EQ(run.row("decoy", 2), "C:\\ >");
       // The header is compared too, so the keys pressed meanwhile may neither beep nor move the
       // cursor. Only Ctrl-Home ends the screen, and the picture then has just the one P applied.
       EXPECT_EQ(run.lines("decoy-held"), run.lines("decoy"));
       EXPECT_EQ(run.screen("back"), "four-colour beeps=0");
       EXPECT_EQ(run.vram("back"), rings_vram({{KeyCode::character('P'), k_four}}));
     }},
    {"InsDecoyShowsTheCurrentDrivesRoot",
     k_go + type("d:\\pics") + type("greys") + "Ins Snap:decoy",
     [](LuxoRun& run) {
       samples(run);
       fs::create_directory(run.other.path() / "PICS");
       test_support::write_bytes(run.other.path() / "PICS" / "GREYS.MAC", sample("GREYS.MAC"));
     },
     [](const LuxoRun& run) { EXPECT_EQ(run.row("decoy", 2), "D:\\ >"); }},
    {"DelDecoyUntilCtrlHome",
     k_rings + "Down Del Snap:decoy Esc Snap:decoy-held Ctrl-Home Snap:back", samples,
     [](const LuxoRun& run) {
       // The text has 14 characters, so the cursor stands at column 15.
       EXPECT_EQ(run.header("decoy"), "mode=text cursor=2,15 beeps=0");
       EXPECT_EQ(run.row("decoy", 2), "Parity Error 2");
       EXPECT_EQ(run.lines("decoy-held"), run.lines("decoy"));
       EXPECT_EQ(run.screen("back"), "two-colour beeps=0");
       EXPECT_EQ(run.vram("back"), rings_vram({{k_down, k_two}}));
     }},

    // The dump.
    {"DumpWrongCodeReturnsAtOnce", k_rings + "Alt-D \"abcd\" Snap:code Enter Snap:picture", samples,
     [](const LuxoRun& run) {
       // The script takes this snapshot before Enter, so it shows the four typed characters as
       // stars. Enter then leads straight back to the picture, with no message to dismiss.
       EXPECT_EQ(run.row("code", 1), "Enter authorization code for file dump: ****");
       EXPECT_EQ(run.screen("picture"), "two-colour beeps=0");
       EXPECT_EQ(run.vram("picture"), rings_vram());
       EXPECT_EQ(file_count(run.drive.path()), 4u);
     }},
    {"DumpCodeWithSpacesIsRefused",
     k_rings + "Alt-D " + type(" kzwd") + "Snap:leading-space Alt-D " + type("kzwd ") +
         "Snap:trailing-space",
     samples,
     [](const LuxoRun& run) {
       // Spaces count as part of the code on either side and are not trimmed, so no file is asked
       // for or written.
       EXPECT_EQ(run.screen("leading-space"), "two-colour beeps=0");
       EXPECT_EQ(run.screen("trailing-space"), "two-colour beeps=0");
       EXPECT_EQ(file_count(run.drive.path()), 4u);
     }},
    {"DumpLowerCaseCodeWritesFiftyOneBlocks",
     k_rings + "Alt-D " + type("kzwd") + type("out.bin") + "Snap:picture", samples,
     [](const LuxoRun& run) {
       EXPECT_EQ(run.screen("picture"), "two-colour beeps=0");
       const Bytes dump = read_bytes(host_file(run.drive.path(), "OUT.BIN"));
       // 51 blocks of 1024 bytes.
       EXPECT_EQ(dump.size(), 52224u);
       EXPECT_EQ(dump, dump_of(engine_in_this_process(sample("RINGS.MAC"), {}), 51));
     }},
    {"DumpInTheLandscapeViewWritesFortyOneBlocks",
     k_rings + "l Alt-D " + type("KZWD") + type("land.bin") + "Snap:picture", samples,
     [](const LuxoRun& run) {
       const Bytes dump = read_bytes(host_file(run.drive.path(), "LAND.BIN"));
       // 41 blocks of 1024 bytes. The expected bytes come from an engine that was given the same L
       // command.
       EXPECT_EQ(dump.size(), 41984u);
       EXPECT_EQ(dump, dump_of(engine_in_this_process(sample("RINGS.MAC"),
                                                      {{KeyCode::character('L'), k_two}}),
                               41));
     }},
    {"DumpNeverOverwritesAFile",
     k_rings + "Alt-D " + type("kzwd") + type("keep.bin") + "Snap:refused x Snap:picture",
     [](LuxoRun& run) {
       samples(run);
       // Contents unlike any dump, so that an overwrite would show.
       put(run, "KEEP.BIN", {'k', 'e', 'e', 'p'});
     },
     [](const LuxoRun& run) {
       // The code is masked, but the file name is echoed as typed, in lower case.
       expect_text_rows_from(
           run, "refused", 1,
           {"Enter authorization code for file dump: ****", "",
            "Enter file name for output file: keep.bin", "",
            "File already exists.  Dump Cancelled.", "Press any key to continue ..."});
       EXPECT_EQ(read_bytes(host_file(run.drive.path(), "KEEP.BIN")), Bytes({'k', 'e', 'e', 'p'}));
       // No beep: the x answered "Press any key" and was not passed on to the picture, where it
       // would have beeped.
       EXPECT_EQ(run.screen("picture"), "two-colour beeps=0");
       EXPECT_EQ(run.vram("picture"), rings_vram());
     }},
    {"DumpThatCannotBeWrittenLeavesNothing",
     k_rings + "Alt-D " + type("kzwd") + type("\\nodir\\out.bin") + "Snap:refused x Snap:picture",
     samples,
     [](const LuxoRun& run) {
       EXPECT_EQ(run.row("refused", 5), "File cannot be written.  Dump Cancelled.");
       EXPECT_EQ(run.row("refused", 6), "Press any key to continue ...");
       EXPECT_EQ(run.screen("picture"), "two-colour beeps=0");
       // Still the four entries of samples(), so neither the file nor its folder was created.
       EXPECT_EQ(file_count(run.drive.path()), 4u);
     }},
    {"DumpNameTooLongForDosIsRefused",
     k_rings + "Alt-D " + type("kzwd") + type("longname1.bin") + "Snap:refused", samples,
     [](const LuxoRun& run) {
       // The name has nine letters before the dot, one more than DOS allows. It is refused and not
       // shortened.
       EXPECT_EQ(run.row("refused", 5), "File cannot be written.  Dump Cancelled.");
       EXPECT_EQ(file_count(run.drive.path()), 4u);
     }},
    {"DumpCodeComesFromTheSetting",
     k_rings + "Alt-D " + type("kzwd") + "Alt-D " + type("secret") + type("a.bin"),
     samples,
     [](const LuxoRun& run) {
       EXPECT_EQ(read_bytes(host_file(run.drive.path(), "A.BIN")).size(), 52224u);
       // The four entries of samples() and A.BIN. The setting takes the place of the usual code,
       // which is refused first, and it is matched without regard to case.
       EXPECT_EQ(file_count(run.drive.path()), 5u);
     },
     {},
     {"LUXO_DUMP_CODE=Secret"}},
};

// --version shows the version that the banner shows.
TEST(LuxoCli, VersionIsTheConfiguredOne) {
  const auto run = test_support::run_program(LUXO_BINARY, {"--version"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The banner scenario has the same number written out, so a new version means changing both.
  EXPECT_EQ(run.out, "luxo 2.1\n");
}

// The batch run: no screen, a picture file in, an image file out.
TEST(LuxoExport, WritesTheImageAndNeverReplacesOneUnasked) {
  test_support::TempDir dir;
  const std::string out = (dir.path() / "rings.pbm").string();
  const std::string in = (fs::path(SAMPLES_DIR) / "RINGS.MAC").string();
  auto run = test_support::run_program(LUXO_BINARY, {"--export=" + out, in});
  ASSERT_EQ(run.status, 0) << run.err;
  const Bytes pbm = read_bytes(out);
  const std::string header = "P4\n576 720\n";
  // 720 rows of 72 bytes. The size comes first, with ASSERT, so that the header comparison below
  // has enough bytes to read.
  ASSERT_EQ(pbm.size(), header.size() + 51840);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), pbm.begin()));

  // One byte that no export would write stands in for the user's file: refused, it must stay; with
  // --force it must become the full image again.
  test_support::write_bytes(out, {'x'});
  run = test_support::run_program(LUXO_BINARY, {"--export=" + out, in});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(read_bytes(out), Bytes({'x'}));
  run = test_support::run_program(LUXO_BINARY, {"--export=" + out, "--force", in});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_bytes(out), pbm);

  run = test_support::run_program(LUXO_BINARY, {"--export=" + out});
  // A missing input file is a mistake in the command line and gives 2, unlike the 1 for a refused
  // overwrite. The message must name the option.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--export"), std::string::npos) << run.err;
}

// netpbm reads the samples and the PNG by itself: both must give the PBM
// that luxo --export writes.
TEST(LuxoExport, SamplesAgreeWithNetpbm) {
  LUXO_REQUIRE_TOOL(have_tool("macptopbm") && have_tool("pngtopnm"),
                    "netpbm (macptopbm, pngtopnm)");
  test_support::TempDir dir;
  for (const char* name : {"RINGS.MAC", "GREYS.MAC", "WAVES.MAC"}) {
    SCOPED_TRACE(name);
    const fs::path in = fs::path(SAMPLES_DIR) / name;
    const Bytes by_netpbm = netpbm("macptopbm -extraskip 128", in);
    // Two empty results would compare equal, so a failed netpbm call has to stop the test here.
    ASSERT_FALSE(by_netpbm.empty());
    for (const char* out : {"out.pbm", "out.png"}) {
      SCOPED_TRACE(out);
      // The output names are the same for each sample, so from the second one on the files exist
      // and --force is needed.
      const auto run =
          test_support::run_program(LUXO_BINARY, {"--export=" + dir.file(out), "--force", in});
      ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(read_bytes(dir.file("out.pbm")), by_netpbm);
    // pngtopnm turns the PNG back into a PBM, so the comparison covers the pixels and not how the
    // PNG was packed.
    EXPECT_EQ(netpbm("pngtopnm", dir.file("out.png")), by_netpbm);
  }
}

// Carries only the parameter. The state of a scenario is the local LuxoRun in the test body, so
// nothing passes from one scenario to the next.
class LuxoScenario : public testing::TestWithParam<Scenario> {};

// Setup fills the drives, the viewer plays the whole script, and only then does check read what
// was saved. Nothing can react to the viewer while it runs.
TEST_P(LuxoScenario, Runs) {
  const Scenario& scenario = GetParam();
  LuxoRun run;
  // Calling an empty std::function throws, so a scenario without setup has to be skipped here.
  if (scenario.setup) scenario.setup(run);
  // Both drives are mounted on each run, so D: is there but empty unless the setup writes to it.
  // The scenario's own options go after these.
  std::vector<std::string> args = {"--display=headless", "--keys=" + scenario.keys,
                                   "--snap-dir=" + run.snaps.str(), "--mount=C:" + run.drive.str(),
                                   "--mount=D:" + run.other.str()};
  args.insert(args.end(), scenario.args.begin(), scenario.args.end());
  run.result = test_support::run_program(LUXO_BINARY, args, scenario.env);
  // -1 means that there is no exit code to judge, so the check is not run. Other codes pass here,
  // since some scenarios expect a 1.
  ASSERT_NE(run.result.status, -1) << "the viewer did not exit normally: " << run.result.err;
  // Holds for refusals too: the viewer puts its messages on its own screen and leaves the error
  // stream empty.
  EXPECT_EQ(run.result.err, "");
  scenario.check(run);
}

INSTANTIATE_TEST_SUITE_P(Viewer, LuxoScenario, testing::ValuesIn(k_scenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           // Names each test after its scenario instead of its index, so one can
                           // be picked with a filter and keeps its name when the table grows.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace viewer::test
