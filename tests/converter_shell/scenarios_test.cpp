// The built converter end to end: one table of scenarios, each a set of
// files, a key script and program arguments, checked through the snapshots
// of the headless display.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "shell_run.h"

namespace shell_test {
namespace {

using test_support::read_bytes;
using test_support::run_program;

// Code page 437 box characters.
const std::string k_h2(1, '\xCD');  // double horizontal
const std::string k_v2(1, '\xBA');  // double vertical
const std::string k_h1(1, '\xC4');

std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A file field: 32 cells from its column.
std::string field(const Screen& s, int row, int column) {
  return trimmed(s.cells(row, column, 32));
}

// A row of the message area (columns 1 to 67).
std::string area(const Screen& s, int row) {
  return trimmed(s.cells(row, 1, 67));
}

std::string option(const Screen& s, int row) {
  return s.cells(row, 69, 11);
}

void expect_fields(const Screen& s, const std::string& f2, const std::string& f3,
                   const std::string& f4) {
  EXPECT_EQ(field(s, 3, 46), f2);
  EXPECT_EQ(field(s, 6, 7), f3);
  EXPECT_EQ(field(s, 6, 46), f4);
}

void expect_menu(const Screen& s) {
  EXPECT_TRUE(s.text_mode()) << s.header;
  EXPECT_EQ(s.cells(2, 2, 23), "F1:  Current Directory:");
}

// The picture that `vorn --convert` writes for a file of drive C:, run in
// the drive's folder so that the header records the same name.
std::vector<uint8_t> batch_picture(const ShellRun& run, const std::string& input,
                                   const std::string& options = "") {
  const std::string out = (run.snaps.path() / "BATCH.MAC").string();
  const std::string command = "cd '" + run.drive_c.str() +
                              "' && exec '" VORN_BINARY "' --convert " + options + " " + input +
                              " '" + out + "'";
  const auto result = run_program("/bin/sh", {"-c", command});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto bytes = read_bytes(out);
  return {bytes.begin(), bytes.end()};
}

void copy_sample(const ShellRun& run, const std::string& sample, const std::string& as) {
  std::filesystem::copy_file(std::filesystem::path(SAMPLES_DIR) / sample, run.drive_c.path() / as);
}

struct Scenario {
  const char* name;
  std::function<void(ShellRun&)> setup;
  const char* keys;
  std::vector<std::string> args;
  std::function<void(ShellRun&)> check;
};

// Most scenarios start with one printer-art file in the root of C:.
void one_picture(ShellRun& run) {
  run.write("ART.PIC", art_file(57, 80));
}

// ---- The menu screen ----

void check_colour_menu(ShellRun& run) {
  const Screen s = run.snap("0001");
  expect_menu(s);
  EXPECT_EQ(s.header.substr(0, 30), "mode=text cursor=hidden beeps=");
  EXPECT_EQ(s.row(1), "\xC9" + times(k_h2, 38) + "\xD1" + times(k_h2, 39) + "\xBB");
  EXPECT_EQ(s.row(2), k_v2 + "F1:  Current Directory:               \xB3" +
                          "F2:  Current Picture:                  " + k_v2);
  EXPECT_EQ(s.row(4), "\xC7" + times(k_h1, 38) + "\xC5" + times(k_h1, 39) + "\xB6");
  EXPECT_EQ(s.row(5), k_v2 + "F3:  Paintex File to Create:          \xB3" +
                          "F4:  Retrieve Paintex Name:            " + k_v2);
  EXPECT_EQ(s.row(7), "\xC8" + times(k_h2, 38) + "\xCF" + times(k_h2, 27) + "\xCB" +
                          times(k_h2, 11) + "\xB9");
  const char* right[] = {"**  Framing", "  VERTICAL ", " --EXACT-- ", nullptr,
                         "F6: Sizing ", "   NORMAL  ", nullptr,       "F7:Contrast",
                         "   Normal  ", nullptr,       "F8:  Help  ", nullptr,
                         "F9/10 Quit;", "Also stops ", "draw & re- ", "turns here."};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(8 + i);
    const std::string inner = right[i] ? right[i] : times(k_h1, 11);
    const std::string ends = right[i] ? k_v2 + k_v2 : "\xC7\xB6";
    EXPECT_EQ(s.cells(8 + i, 68, 13), ends.substr(0, 1) + inner + ends.substr(1));
  }
  EXPECT_EQ(s.cells(24, 68, 13), "\xC8" + times(k_h2, 11) + "\xBC");
  EXPECT_EQ(s.attr(24, 80), 0x30);  // the corner written into video memory
  EXPECT_EQ(s.cells(25, 2, 61), "    V O R N  --  Convert Printer Art to Paintexs / Vers. 1.00");
  // Colours: black on cyan, the status line cyan on black, fields light
  // blue, option values in their own colours.
  EXPECT_EQ(s.attr(1, 1), 0x30);
  EXPECT_EQ(s.attr(12, 40), 0x30);
  EXPECT_EQ(s.attr(25, 2), 0x03);
  EXPECT_EQ(s.attr(25, 70), 0x30);
  EXPECT_EQ(field(s, 3, 7), "\\*.*");
  EXPECT_EQ(s.attr(3, 7), 0x39);
  EXPECT_EQ(s.attr(6, 77), 0x39);
  EXPECT_EQ(s.attr(9, 69), 0x3D);
  EXPECT_EQ(s.attr(10, 69), 0x3A);
  EXPECT_EQ(s.attr(13, 69), 0x3D);
  EXPECT_EQ(s.attr(16, 69), 0x39);
  expect_fields(s, "NONE.PIC", "NONE.MAC", "NONE.MAC");
  // The listing of the start directory in the message area.
  EXPECT_EQ(area(s, 8), "C:\\");
  EXPECT_EQ(area(s, 9), "ART     .PIC");
  EXPECT_NE(area(s, 10).find("Bytes free"), std::string::npos);
}

void check_black_on_white_menu(ShellRun& run) {
  for (const char* name : {"0001", "0002"}) {
    SCOPED_TRACE(name);
    const Screen s = run.snap(name);
    expect_menu(s);
    for (int row = 1; row <= 24; ++row) {
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(s.attr(row, column), 0x70) << row << "," << column;
      }
    }
    EXPECT_EQ(s.attr(25, 2), 0x07);
    EXPECT_EQ(s.attr(25, 62), 0x07);
  }
  EXPECT_EQ(option(run.snap("0002"), 16), "  *CRISPY* ");
}

// ---- Field messages ----

Scenario message_case(const char* name, std::function<void(ShellRun&)> setup, const char* keys,
                      std::string message, std::function<void(ShellRun&)> extra = {}) {
  return {name, std::move(setup), keys, {}, [message, extra](ShellRun& run) {
            const Screen shown = run.snap("0001");
            EXPECT_EQ(area(shown, 8), message);
            EXPECT_EQ(area(shown, 9), "Press RETURN to continue ...");
            EXPECT_EQ(shown.beeps(), 1);
            const Screen after = run.snap("0002");
            expect_menu(after);
            EXPECT_EQ(area(after, 8), "C:\\");  // the menu drawn again, with its list
            EXPECT_EQ(after.beeps(), 1);
            if (extra) extra(run);
          }};
}

std::vector<Scenario> scenarios() {
  std::vector<Scenario> all = {
      {"MenuCellsAndColours", one_picture, "Snap", {}, check_colour_menu},
      {"MenuBlackOnWhite", one_picture, "Snap F7 F7 Snap", {"/BWMON"}, check_black_on_white_menu},
      {"MenuBlackOnWhiteInLowerCase",
       one_picture,
       "Snap F7 F7 Snap",
       {"/bwmon"},
       check_black_on_white_menu},
  };

  const auto f2_none = [](ShellRun& run) {
    expect_fields(run.snap("0002"), "NONE.PIC", "NONE.MAC", "NONE.MAC");
  };
  all.push_back(message_case("F2FileMissing", one_picture, R"(F2 "nope" Enter Snap Enter Snap)",
                             "No such file: NOPE.PIC", f2_none));
  all.push_back(message_case(
      "F3FileExists",
      [](ShellRun& run) {
        one_picture(run);
        run.write("OLD.MAC", "keep me");
      },
      R"(F3 "old" Enter Snap Enter Snap)", "Output File already exists: OLD.MAC",
      [](ShellRun& run) {
        EXPECT_EQ(run.read("OLD.MAC"), (std::vector<uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
        EXPECT_EQ(field(run.snap("0002"), 6, 7), "NONE.MAC");
      }));
  all.push_back(message_case("F3NameNotMac", one_picture, R"(F3 "out.pic" Enter Snap Enter Snap)",
                             "Output not .MAC: OUT.PIC", [](ShellRun& run) {
                               EXPECT_FALSE(run.exists("OUT.PIC"));  // the test file is gone
                               EXPECT_EQ(field(run.snap("0002"), 6, 7), "NONE.MAC");
                             }));
  all.push_back(message_case(
      "F4FileTooShort",
      [](ShellRun& run) {
        one_picture(run);
        run.write("TINY.MAC", "12345");
      },
      R"(F4 "tiny" Enter Snap Enter Snap)", "Input not .MAC: TINY.MAC"));
  all.push_back(message_case(
      "F4FileMissing", one_picture, R"(F4 "nope" Enter Snap Enter Snap)", "No such file: NOPE.MAC",
      [](ShellRun& run) { EXPECT_EQ(field(run.snap("0002"), 6, 46), "NONE.MAC"); }));
  all.push_back(message_case("ConversionBeforeAnyPicture", one_picture,
                             R"(F3 "out" Enter Snap Enter Snap)",
                             "No picture to convert: choose one with F2 first",
                             [](ShellRun& run) { EXPECT_FALSE(run.exists("OUT.MAC")); }));

  const std::vector<Scenario> more = {
      {"FieldTakes32CharactersAndBackspace",
       one_picture,
       R"(F2 "abcdefghijklmnopqrstuvwxyz0123456" Snap Backspace Backspace Snap)"
       R"( Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace)"
       R"( Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace)"
       R"( Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace)"
       R"( Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace)"
       R"( Backspace "q" Snap)",
       {},
       [](ShellRun& run) {
         const Screen typed = run.snap("0001");
         EXPECT_EQ(field(typed, 3, 46), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
         EXPECT_EQ(typed.header, "mode=text cursor=3,78 beeps=0");
         EXPECT_EQ(field(run.snap("0002"), 3, 46), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
         EXPECT_EQ(field(run.snap("0003"), 3, 46), "Q");
       }},
      {"F2WithAnotherFunctionKeyGoesStraightOn",
       one_picture,
       R"(F2 "art" F6 Snap)",
       {},
       [](ShellRun& run) {
         const Screen s = run.snap("0001");
         expect_menu(s);  // no preview was started
         EXPECT_EQ(field(s, 3, 46), "ART.PIC");
         EXPECT_EQ(option(s, 13), "  squeezed ");
       }},

      // ---- F1: directories ----
      {"F1DirectoryWithoutPattern",
       [](ShellRun& run) {
         one_picture(run);
         run.write("SUB/INNER.PIC", "x");
       },
       R"(F1 "\\sub" Enter Snap)",
       {},
       [](ShellRun& run) {
         const Screen s = run.snap("0001");
         EXPECT_EQ(area(s, 8), "C:\\SUB");  // no list without a pattern
         EXPECT_EQ(area(s, 9), "");
         EXPECT_EQ(field(s, 3, 7), "\\SUB");
       }},
      {"F1RelativeNamesBelowTheDirectoryInUse",
       [](ShellRun& run) {
         one_picture(run);
         run.write("SUB/INNER/DEEP.PIC", "x");
       },
       R"(F1 "sub" Enter F1 "inner\\*.pic" Enter Snap)",
       {},
       [](ShellRun& run) {
         const Screen s = run.snap("0001");
         EXPECT_EQ(field(s, 3, 7), "\\SUB\\INNER\\*.PIC");
         EXPECT_EQ(area(s, 8), "C:\\SUB\\INNER");
         EXPECT_EQ(area(s, 9), "DEEP    .PIC");
       }},
      {"F1NoSuchDirectory",
       one_picture,
       R"(F1 "\\nope" Enter Snap Enter Snap)",
       {},
       [](ShellRun& run) {
         const Screen shown = run.snap("0001");
         EXPECT_EQ(area(shown, 8), "No such drive/directory: \\NOPE");
         EXPECT_EQ(shown.beeps(), 1);
         const Screen after = run.snap("0002");
         EXPECT_EQ(field(after, 3, 7), "\\*.*");
         EXPECT_EQ(area(after, 8), "C:\\");
         EXPECT_EQ(area(after, 9), "ART     .PIC");
       }},
      {"F1NoSuchDrive",
       one_picture,
       R"(F1 "q:" Enter Snap Enter Snap)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(area(run.snap("0001"), 8), "No such drive/directory: Q:");
         EXPECT_EQ(area(run.snap("0002"), 9), "ART     .PIC");
       }},
      {"F1PatternMatchesNothing",
       one_picture,
       R"(F1 "*.xyz" Enter Snap Enter Snap)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(area(run.snap("0001"), 8), "No files found: \\*.XYZ");
         const Screen after = run.snap("0002");
         EXPECT_EQ(field(after, 3, 7), "\\*.*");
         EXPECT_EQ(area(after, 9), "ART     .PIC");
       }},
      {"F1OtherDriveAndItsMissingDirectory",
       [](ShellRun& run) {
         one_picture(run);
         run.mount_d = true;
         run.write_d("ON_D.PIC", "x");
       },
       R"(F1 "d:\\nope" Enter Snap Enter Snap F1 "d:" Enter Snap)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(area(run.snap("0001"), 8), "No such drive/directory: D:\\NOPE");
         // Back to the other drive's own current directory, listed.
         const Screen back = run.snap("0002");
         EXPECT_EQ(area(back, 8), "D:\\");
         EXPECT_EQ(area(back, 9), "ON_D    .PIC");
         const Screen drive = run.snap("0003");
         EXPECT_EQ(area(drive, 8), "D:\\");  // a drive alone has no pattern: no list
         EXPECT_EQ(area(drive, 9), "");
       }},
      {"F1AfterHelpDrawsTheMenuAgain",
       one_picture,
       "F8 Enter F1 Enter Snap",
       {},
       [](ShellRun& run) { EXPECT_EQ(area(run.snap("0001"), 9), "ART     .PIC"); }},
      {"StartDirectoryFromIdir",
       [](ShellRun& run) { run.write("ART/ONE.PIC", "x"); },
       "Snap",
       {"/IDIR=art"},
       [](ShellRun& run) {
         const Screen s = run.snap("0001");
         EXPECT_EQ(field(s, 3, 7), "\\ART\\*.*");
         EXPECT_EQ(area(s, 8), "C:\\ART");
         EXPECT_NE(area(s, 9).find("ONE     .PIC"), std::string::npos);
       }},
      {"StartDirectoryOnAMissingDrive",
       one_picture,
       "Snap",
       {"/IDIR=Q:\\ART"},
       [](ShellRun& run) {
         const Screen s = run.snap("0001");
         EXPECT_EQ(field(s, 3, 7), "\\*.*");
         EXPECT_EQ(area(s, 8), "C:\\");
       }},

      // ---- Options ----
      {"ContrastAndSizingCycle",
       one_picture,
       "F7 F7 F7 Snap F7 Snap F7 F7 Snap F6 Snap F6 Snap",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(option(run.snap("0001"), 16), " S\x0FLARIZED ");
         EXPECT_EQ(run.snap("0001").attr(16, 69), 0x3C);
         EXPECT_EQ(option(run.snap("0002"), 16), "  s o f t  ");
         EXPECT_EQ(run.snap("0002").attr(16, 69), 0x3A);
         EXPECT_EQ(option(run.snap("0003"), 16), "  ENHANCED ");
         EXPECT_EQ(option(run.snap("0004"), 13), "  squeezed ");
         EXPECT_EQ(run.snap("0004").attr(13, 69), 0x36);
         EXPECT_EQ(option(run.snap("0005"), 13), "   NORMAL  ");
         EXPECT_EQ(run.snap("0005").attr(13, 69), 0x3D);
       }},

      // ---- Help ----
      {"HelpPagesOfTheShippedFile",
       [](ShellRun& run) {
         one_picture(run);
         run.write("VORNHELP.DAT", shipped_help_file());
       },
       "F8 Snap x Snap x Snap Enter Snap",
       {},
       [](ShellRun& run) {
         const Screen first = run.snap("0001");
         EXPECT_NE(area(first, 8).find("printer-art"), std::string::npos);
         EXPECT_EQ(first.attr(8, 2), 0x39);
         EXPECT_NE(area(run.snap("0002"), 8).find("Options"), std::string::npos);
         EXPECT_NE(area(run.snap("0003"), 8).find("Stopping"), std::string::npos);
         // The help stays in the message area after F8 has ended.
         EXPECT_NE(area(run.snap("0004"), 8).find("Stopping"), std::string::npos);
       }},
      {"HelpFileMissing",
       one_picture,
       "F8 Snap",
       {},
       [](ShellRun& run) {
         const Screen s = run.snap("0001");
         EXPECT_EQ(area(s, 8), " Cannot find \\VORNHELP.DAT.");
         EXPECT_EQ(area(s, 9), " Help is not available.");
       }},
      {"HelpWithoutEndLongPageAndLongLine",
       [](ShellRun& run) {
         one_picture(run);
         std::string text = "END\r\n" + std::string(80, 'x') + "\r\n";
         for (int i = 3; i <= 19; ++i) text += "LINE " + std::to_string(i) + "\r\n";
         run.write("VORNHELP.DAT", text);  // 19 lines, no END at the end
       },
       "F8 Snap x Snap Enter Snap",
       {},
       [](ShellRun& run) {
         const Screen first = run.snap("0001");
         EXPECT_EQ(area(first, 8), "END");  // a page's first line is text
         EXPECT_EQ(area(first, 9), std::string(67, 'x'));
         EXPECT_EQ(first.ch(9, 68), 0xBA);  // the box is not overwritten
         EXPECT_EQ(area(first, 24), "LINE 17");
         const Screen second = run.snap("0002");
         EXPECT_EQ(area(second, 8), "LINE 18");
         EXPECT_EQ(area(second, 9), "LINE 19");
         EXPECT_EQ(area(second, 10), "");
         expect_menu(run.snap("0003"));
       }},
      {"HelpOnAnotherDrive",
       [](ShellRun& run) {
         one_picture(run);
         run.mount_d = true;
         run.write_d("HELP/VORNHELP.DAT", "from d\r\nEND\r\n");
       },
       "F8 Snap Enter F1 Enter Snap",
       {"/DDIR=D:\\HELP"},
       [](ShellRun& run) {
         EXPECT_EQ(area(run.snap("0001"), 8), "from d");
         EXPECT_EQ(area(run.snap("0002"), 8), "C:\\");  // back on drive C:
       }},
      {"F9InAHelpPageEndsOnlyTheHelp",
       [](ShellRun& run) {
         one_picture(run);
         run.write("VORNHELP.DAT", "one\r\nSCRN\r\ntwo\r\nEND\r\n");
       },
       "F8 Snap F9 Enter F1 Enter Snap",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(area(run.snap("0001"), 8), "one");
         const Screen s = run.snap("0002");
         expect_menu(s);
         EXPECT_EQ(area(s, 9).substr(0, 12), "ART     .PIC");
       }},

      // ---- Preview and conversion ----
      {"PreviewIsCentred",
       one_picture,
       R"(F2 "art" Enter Snap F7 F8 F1 Snap Enter Snap x Snap)",
       {},
       [](ShellRun& run) {
         const Screen info = run.snap("0001");
         EXPECT_EQ(area(info, 9), " Picture has  57  lines and  80  columns.");
         EXPECT_EQ(area(info, 17), " At this time, you will just be previewing the Picture");
         EXPECT_EQ(area(info, 22), " Press RETURN when ready to go on.");
         EXPECT_EQ(info.attr(9, 2), 0x3A);
         const Screen changed = run.snap("0002");  // F1 and F8 are ignored here
         EXPECT_EQ(area(changed, 9), " Picture has  57  lines and  80  columns.");
         EXPECT_EQ(option(changed, 16), "  ENHANCED ");
         const Screen drawn = run.snap("0003");
         EXPECT_EQ(drawn.header.substr(0, 15), "mode=two-colour");
         // 57 lines of 80 columns start at pixel row 13, x 160.
         bool top_row_inked = false;
         for (int x = 160; x < 480; ++x) top_row_inked |= drawn.pixel(x, 13) == 0;
         EXPECT_TRUE(top_row_inked);
         for (int x = 0; x < 640; ++x) ASSERT_EQ(drawn.pixel(x, 12), 1) << x;
         for (int y = 13; y < 184; ++y) ASSERT_EQ(drawn.pixel(159, y), 1) << y;
         // " [ Preview Complete! ] " in the character cells of row 25.
         EXPECT_EQ(drawn.pixel(0, 196), 0);
         expect_menu(run.snap("0004"));
         EXPECT_EQ(field(run.snap("0004"), 3, 46), "ART.PIC");
       }},
      {"SqueezedPreviewChosenOnTheInformationScreen",
       one_picture,
       R"(F2 "art" Enter F6 Snap Enter Snap)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(option(run.snap("0001"), 13), "  squeezed ");
         const Screen drawn = run.snap("0002");
         // (99 - 57) x 2 / 2 = 42; (213 - 80) x 3 / 2 = 199.
         bool inked = false;
         for (int y = 42; y < 45; ++y) inked |= drawn.pixel(199, y) == 0;
         EXPECT_TRUE(inked);
         for (int x = 0; x < 640; ++x) ASSERT_EQ(drawn.pixel(x, 41), 1) << x;
         for (int y = 42; y < 156; ++y) ASSERT_EQ(drawn.pixel(198, y), 1) << y;
       }},
      {"ConversionEqualsBatchConversion",
       [](ShellRun& run) { run.write("ART.PIC", art_file(130, 90, 'W') + "tail\r\n"); },
       R"(F2 "art" F3 "out" Enter Snap Enter Snap)",
       {},
       [](ShellRun& run) {
         const Screen info = run.snap("0001");
         EXPECT_EQ(area(info, 17), " At this time, you are requesting the conversion of the");
         const Screen after = run.snap("0002");
         expect_fields(after, "ART.PIC", "OUT.MAC", "NONE.MAC");
         ASSERT_TRUE(run.exists("OUT.MAC"));
         EXPECT_EQ(run.read("OUT.MAC"), batch_picture(run, "ART.PIC"));
       }},
      {"SqueezedCrispyConversionEqualsBatchConversion",
       [](ShellRun& run) { run.write("SKY.TXT", art_file(40, 60, 'o') + art_file(20, 30, '.')); },
       R"(F6 F7 F7 F2 "sky.txt" F3 "sky" Enter Enter Snap)",
       {},
       [](ShellRun& run) {
         ASSERT_TRUE(run.exists("SKY.MAC"));
         EXPECT_EQ(run.read("SKY.MAC"),
                   batch_picture(run, "SKY.TXT", "--sizing=squeezed --contrast=3"));
       }},

      // ---- F9 and F10 ----
      {"F9OnTheMenuEndsTheProgram",
       one_picture,
       "Snap F9",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(run.result.status, 0);
         const Screen s = run.snap("final");
         EXPECT_TRUE(s.text_mode());
         EXPECT_EQ(s.row(1), std::string(80, ' '));
         EXPECT_EQ(s.attr(1, 1), 0x07);
       }},
      {"F10WhileEditingAFieldEndsTheProgram",
       one_picture,
       R"(F2 "ar" F10)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(run.result.status, 0);
         EXPECT_EQ(run.snap("final").row(3), std::string(80, ' '));
       }},
      {"F9OnTheInformationScreenReturnsToTheMenu",
       one_picture,
       R"(F2 "art" Enter Snap F9 Snap)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(area(run.snap("0001"), 22), " Press RETURN when ready to go on.");
         const Screen s = run.snap("0002");
         expect_menu(s);
         expect_fields(s, "ART.PIC", "NONE.MAC", "NONE.MAC");
       }},
      {"F10OnTheInformationScreenForgetsTheNames",
       one_picture,
       R"(F3 "out" F2 "art" Enter Snap F10 Snap)",
       {},
       [](ShellRun& run) {
         expect_fields(run.snap("0001"), "ART.PIC", "OUT.MAC", "NONE.MAC");
         const Screen s = run.snap("0002");
         expect_menu(s);
         expect_fields(s, "NONE.PIC", "NONE.MAC", "NONE.MAC");
         EXPECT_EQ(field(s, 3, 7), "\\");  // the file pattern is dropped too
       }},
      {"F9WhileAnOptionWaitsOnTheInformationScreen",
       one_picture,
       R"(F2 "art" Enter F7 Snap F9 Snap)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(option(run.snap("0001"), 16), "  ENHANCED ");
         const Screen s = run.snap("0002");
         expect_menu(s);
         EXPECT_EQ(field(s, 3, 46), "ART.PIC");
       }},
      {"F10InTheMiddleOfAConversionSavesNothing",
       [](ShellRun& run) { run.write("ART.PIC", art_file(130, 160, '#')); },
       R"(F2 "art" F3 "out" Enter Enter Delay:20000 F10 Snap)",
       {},
       [](ShellRun& run) {
         EXPECT_FALSE(run.exists("OUT.MAC"));
         const Screen s = run.snap("0001");
         expect_menu(s);
         expect_fields(s, "NONE.PIC", "NONE.MAC", "NONE.MAC");
       }},
      {"F9InTheMiddleOfAConversionSavesNothing",
       [](ShellRun& run) { run.write("ART.PIC", art_file(130, 160, '#')); },
       R"(F2 "art" F3 "out" Enter Enter Delay:20000 F9 Snap)",
       {},
       [](ShellRun& run) {
         EXPECT_FALSE(run.exists("OUT.MAC"));
         const Screen s = run.snap("0001");
         expect_menu(s);
         expect_fields(s, "ART.PIC", "OUT.MAC", "NONE.MAC");
       }},
      {"F9InTheMiddleOfAPreviewReturnsToTheMenu",
       [](ShellRun& run) { run.write("ART.PIC", art_file(66, 160, '#')); },
       R"(F2 "art" Enter Enter Delay:10000 F9 Snap)",
       {},
       [](ShellRun& run) { expect_menu(run.snap("0001")); }},

      // ---- The embedded view ----
      {"ViewOfTheConvertedPictureResetsTheOptions",
       one_picture,
       R"(F6 F7 F2 "art" F3 "out" Enter Enter F4 "out" Enter Snap x Snap Esc Snap)",
       {},
       [](ShellRun& run) {
         const Screen notice = run.snap("0001");
         EXPECT_EQ(area(notice, 9), " The image file is a Paintex file.  It will be loaded by the");
         EXPECT_EQ(area(notice, 10), " LUXO Paintex viewer incorporated into SOLV.  Once in the");
         EXPECT_EQ(area(notice, 13), " noted 'In Save Area'.  Press any key to continue.");
         EXPECT_EQ(notice.attr(9, 2), 0x3A);
         const Screen view = run.snap("0002");
         EXPECT_EQ(view.header.substr(0, 15), "mode=two-colour");
         bool inked = false;
         for (std::size_t i = 0; i < 8000; ++i) inked |= view.vram[i] != 0;
         EXPECT_TRUE(inked);
         const Screen after = run.snap("0003");
         expect_menu(after);
         expect_fields(after, "NONE.PIC", "OUT.MAC", "OUT.MAC");
         EXPECT_EQ(option(after, 13), "   NORMAL  ");
         EXPECT_EQ(option(after, 16), "   Normal  ");
       }},
      {"ViewSendsAltDToTheEngine",
       [](ShellRun& run) {
         one_picture(run);
         copy_sample(run, "GREYS.MAC", "GREYS.MAC");
       },
       R"(F4 "greys" Enter x Snap Alt-D Snap Esc)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(run.snap("0001").beeps(), 0);
         const Screen s = run.snap("0002");
         EXPECT_EQ(s.beeps(), 1);
         EXPECT_EQ(s.header.substr(0, 15), "mode=two-colour");  // no prompt
       }},
      {"F9DuringAViewEndsTheProgram",
       [](ShellRun& run) {
         one_picture(run);
         copy_sample(run, "GREYS.MAC", "GREYS.MAC");
       },
       R"(F4 "greys" Enter x Snap F9)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(run.snap("0001").header.substr(0, 15), "mode=two-colour");
         EXPECT_EQ(run.result.status, 0);
         EXPECT_TRUE(run.snap("final").text_mode());
       }},
      {"BossScreenInTheView",
       [](ShellRun& run) {
         one_picture(run);
         copy_sample(run, "GREYS.MAC", "GREYS.MAC");
       },
       R"(F4 "greys" Enter x P Snap Ins Snap Ctrl-Home Snap Esc)",
       {},
       [](ShellRun& run) {
         const Screen boss = run.snap("0002");
         EXPECT_TRUE(boss.text_mode());
         EXPECT_EQ(boss.cells(2, 1, 5), "C:\\ >");
         const Screen back = run.snap("0003");
         EXPECT_EQ(back.header.substr(0, 16), "mode=four-colour");
         EXPECT_EQ(back.vram, run.snap("0001").vram);
       }},

      // ---- Start-up and odd keys ----
      {"MonochromeAdapterIsRefused",
       one_picture,
       "Snap",
       {"--mono"},
       [](ShellRun& run) {
         EXPECT_EQ(run.result.status, 1);
         const Screen s = run.snap("final");
         EXPECT_EQ(trimmed(s.row(1)),
                   "    V O R N  --  Convert TXT Files to Paintex Format  -- v. 1.00");
         EXPECT_EQ(trimmed(s.row(20)), "V O R N  requires a Color Graphics Adaptor.  Sorry.");
       }},
      {"PrefixedF9EndsWithAnError",
       one_picture,
       "\"\xC3\x87(\"",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(run.result.status, 1);
         const Screen s = run.snap("final");
         std::string screen;
         for (int r = 1; r <= 25; ++r) screen += s.row(r);
         EXPECT_NE(screen.find("ERROR AT F9"), std::string::npos);
       }},
      {"AnnouncedKeyIsReadInstead",
       one_picture,
       "\"\xC2\xA0\" F6 Snap",
       {},
       [](ShellRun& run) { EXPECT_EQ(option(run.snap("0001"), 13), "  squeezed "); }},
      // 128 and "*" make scan code 69, a function key without a handler.
      {"KeyWithoutAHandlerIsIgnored",
       one_picture,
       "\"\xC3\x87*\" F6 Snap",
       {},
       [](ShellRun& run) { EXPECT_EQ(option(run.snap("0001"), 13), "  squeezed "); }},
      {"ControlKeysAreNotTypedIntoAField",
       one_picture,
       R"(F2 "a" Esc Tab "b" Snap)",
       {},
       [](ShellRun& run) { EXPECT_EQ(field(run.snap("0001"), 3, 46), "AB"); }},
      // The directory to go back to fails as well: the root of the drive
      // ends the round of messages.
      {"RestoredDirectoryFailingAgainFallsBackToTheRoot",
       [](ShellRun& run) {
         one_picture(run);
         run.mount_d = true;  // an empty drive
       },
       R"(F1 "d:\\nope" Enter Snap Enter Snap Enter Snap)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(area(run.snap("0001"), 8), "No such drive/directory: D:\\NOPE");
         EXPECT_EQ(area(run.snap("0002"), 8), "No files found: \\*.*");
         const Screen s = run.snap("0003");
         expect_menu(s);
         EXPECT_EQ(area(s, 8), "D:\\");
         EXPECT_EQ(field(s, 3, 7), "\\");
         EXPECT_EQ(s.beeps(), 2);
       }},
  };
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

void PrintTo(const Scenario& scenario, std::ostream* os) {
  *os << scenario.name;
}

class ShellScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(ShellScenario, Runs) {
  const Scenario& scenario = GetParam();
  ShellRun run;
  if (scenario.setup) scenario.setup(run);
  std::vector<std::string> args;
  std::vector<std::string> platform_args;
  for (const std::string& arg : scenario.args) {
    (arg.rfind("--", 0) == 0 ? platform_args : args).push_back(arg);
  }
  run.run(scenario.keys, args, platform_args);
  ASSERT_NE(run.result.status, -1) << "vorn did not exit normally: " << run.result.err;
  scenario.check(run);
}

INSTANTIATE_TEST_SUITE_P(Vorn, ShellScenario, ::testing::ValuesIn(scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shell_test
