// Scenarios of the menu screen: its cells and colours, the messages of the
// file fields, F1's directories, the options and the help file.
#include <gtest/gtest.h>

#include "scenario.h"

namespace shell_test {
namespace {

// ---- The menu screen ----

void check_colour_menu(ShellRun& run) {
  // The snapshot is taken before any other key, so all values below are the start-up defaults.
  // Rows and columns count from 1.
  const Screen s = run.snap("menu");
  expect_menu(s);
  // The first 30 characters end at "beeps=", so the number of beeps is left open.
  EXPECT_EQ(s.header.substr(0, 30), "mode=text cursor=hidden beeps=");
  // 1 + 38 + 1 + 39 + 1 = 80 columns: two corners, two double lines and the junction above the
  // divider at column 40.
  EXPECT_EQ(s.row(1), "\xC9" + times(k_h2, 38) + "\xD1" + times(k_h2, 39) + "\xBB");
  EXPECT_EQ(s.row(2), k_v2 + "F1:  Current Directory:               \xB3" +
                          "F2:  Current Picture:                  " + k_v2);
  EXPECT_EQ(s.row(4), "\xC7" + times(k_h1, 38) + "\xC5" + times(k_h1, 39) + "\xB6");
  EXPECT_EQ(s.row(5), k_v2 + "F3:  Paintex File to Create:          \xB3" +
                          "F4:  Retrieve Paintex Name:            " + k_v2);
  // The second junction stands at column 1 + 38 + 1 + 27 + 1 = 68, where the option box on the
  // right begins. The message area lies to its left.
  EXPECT_EQ(s.row(7), "\xC8" + times(k_h2, 38) + "\xCF" + times(k_h2, 27) + "\xCB" +
                          times(k_h2, 11) + "\xB9");
  // The contents of the option box in rows 8 to 23, each 11 characters wide. A nullptr stands for
  // a dividing line.
  const char* right[] = {"**  Framing", "  VERTICAL ", " --EXACT-- ", nullptr,
                         "F6: Sizing ", "   NORMAL  ", nullptr,       "F7:Contrast",
                         "   Normal  ", nullptr,       "F8:  Help  ", nullptr,
                         "F9/10 Quit;", "Also stops ", "draw & re- ", "turns here."};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(8 + i);
    const std::string inner = right[i] ? right[i] : times(k_h1, 11);
    // Two characters, the left and the right edge: double verticals beside text, and junctions
    // where a dividing line meets the frame.
    const std::string ends = right[i] ? k_v2 + k_v2 : "\xC7\xB6";
    EXPECT_EQ(s.cells(8 + i, 68, 13), ends.substr(0, 1) + inner + ends.substr(1));
  }
  EXPECT_EQ(s.cells(24, 68, 13), "\xC8" + times(k_h2, 11) + "\xBC");
  EXPECT_EQ(s.attr(24, 80), 0x30);  // the corner written into video memory
  EXPECT_EQ(s.cells(25, 2, 61), "    V O R N  --  Convert Printer Art to Paintexs / Vers. 1.00");
  // Colours: black on cyan, the status line cyan on black, fields light
  // blue, option values in their own colours.
  EXPECT_EQ(s.attr(1, 1), 0x30);
  // In a text attribute the high digit is the background and the low digit the foreground: 0x30 is
  // black on cyan, 0x39 light blue on cyan, 0x03 cyan on black.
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
  // The names stand in the order F2, F3, F4: the picture, the file to create and the file to
  // retrieve.
  expect_fields(s, "NONE.PIC", "NONE.MAC", "NONE.MAC");
  // The listing of the start directory in the message area.
  EXPECT_EQ(area(s, 8), "C:\\");
  // A listing pads the name to eight characters before the extension, hence the five blanks after
  // ART.
  EXPECT_EQ(area(s, 9), "ART     .PIC");
  // The number of free bytes is left open and the words alone are looked for.
  EXPECT_NE(area(s, 10).find("Bytes free"), std::string::npos);
}

void check_black_on_white_menu(ShellRun& run) {
  // Looks at the screen both as first drawn and after two F7 presses, since drawing an option
  // value again must not bring its colour back.
  for (const char* name : {"menu", "crispy"}) {
    SCOPED_TRACE(name);
    const Screen s = run.snap(name);
    expect_menu(s);
    for (int row = 1; row <= 24; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // ASSERT ends the check at the first wrong cell. With EXPECT, a wrong palette could report
        // 24 x 80 = 1920 failures for each snapshot.
        ASSERT_EQ(s.attr(row, column), 0x70) << row << "," << column;
      }
    }
    // The status line is the reverse of the rest, white on black. Columns 2 and 62 are the two
    // ends of its title.
    EXPECT_EQ(s.attr(25, 2), 0x07);
    EXPECT_EQ(s.attr(25, 62), 0x07);
  }
  EXPECT_EQ(option(run.snap("crispy"), 16), "  *CRISPY* ");
}

// ---- Field messages ----

Scenario message_case(const char* name, std::function<void(ShellRun&)> setup, const char* keys,
                      std::string message, std::function<void(ShellRun&)> extra = {}) {
  // The key script passed in must take the snapshots "message" and "menu", as the check reads
  // both. The check runs after this function has returned, so it captures the message and the
  // extra check by value.
  return {name, std::move(setup), keys, {}, [message, extra](ShellRun& run) {
            const Screen shown = run.snap("message");
            EXPECT_EQ(area(shown, 8), message);
            EXPECT_EQ(area(shown, 9), "Press RETURN to continue ...");
            EXPECT_EQ(shown.beeps(), 1);
            const Screen after = run.snap("menu");
            expect_menu(after);
            EXPECT_EQ(area(after, 8), "C:\\");  // the menu drawn again, with its list
            // The count runs through the whole scenario, so a second beep here would mean that
            // acknowledging the message had raised another one.
            EXPECT_EQ(after.beeps(), 1);
            // An empty std::function throws when called, and most likely no extra check is given
            // for cases that need none.
            if (extra) extra(run);
          }};
}

}  // namespace

// Builds the list in three steps: the menu's look, the field messages made by message_case, then
// scenarios with checks of their own. Nothing runs here; the setups and checks are stored as
// functions in the list.
std::vector<Scenario> menu_scenarios() {
  std::vector<Scenario> all = {
      {"MenuCellsAndColours", one_picture, "Snap:menu", {}, check_colour_menu},
      {"MenuBlackOnWhite",
       one_picture,
       "Snap:menu F7 F7 Snap:crispy",
       {"/BWMON"},
       check_black_on_white_menu},
      {"MenuBlackOnWhiteInLowerCase",
       one_picture,
       "Snap:menu F7 F7 Snap:crispy",
       {"/bwmon"},
       check_black_on_white_menu},
  };

  // After a refused F2 name the field must show the default again, not the name that failed.
  const auto f2_none = [](ShellRun& run) {
    expect_fields(run.snap("menu"), "NONE.PIC", "NONE.MAC", "NONE.MAC");
  };
  // In a key script, quoted text is typed and bare words are keys; the raw string keeps the quotes
  // readable. The typed "nope" comes back in capitals and with the extension .PIC added.
  all.push_back(message_case("F2FileMissing", one_picture,
                             R"(F2 "nope" Enter Snap:message Enter Snap:menu)",
                             "No such file: NOPE.PIC", f2_none));
  all.push_back(message_case(
      "F3FileExists",
      [](ShellRun& run) {
        one_picture(run);
        run.write("OLD.MAC", "keep me");
      },
      R"(F3 "old" Enter Snap:message Enter Snap:menu)", "Output File already exists: OLD.MAC",
      [](ShellRun& run) {
        // The seven bytes of "keep me": the file that was already there has not been opened for
        // writing or cut short.
        EXPECT_EQ(run.read("OLD.MAC"), (std::vector<uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
        EXPECT_EQ(field(run.snap("menu"), 6, 7), "NONE.MAC");
      }));
  // A typed extension is kept, so "out.pic" is not turned into a .MAC name and is refused.
  all.push_back(message_case("F3NameNotMac", one_picture,
                             R"(F3 "out.pic" Enter Snap:message Enter Snap:menu)",
                             "Output not .MAC: OUT.PIC", [](ShellRun& run) {
                               EXPECT_FALSE(run.exists("OUT.PIC"));  // the test file is gone
                               EXPECT_EQ(field(run.snap("menu"), 6, 7), "NONE.MAC");
                             }));
  all.push_back(message_case(
      "F4FileTooShort",
      [](ShellRun& run) {
        one_picture(run);
        // Five bytes are too few for a picture, and the message is the one for a file of the wrong
        // kind.
        run.write("TINY.MAC", "12345");
      },
      R"(F4 "tiny" Enter Snap:message Enter Snap:menu)", "Input not .MAC: TINY.MAC"));
  // F4 adds .MAC to a bare name where F2 adds .PIC, so the same typed "nope" is reported under
  // another name.
  all.push_back(
      message_case("F4FileMissing", one_picture, R"(F4 "nope" Enter Snap:message Enter Snap:menu)",
                   "No such file: NOPE.MAC",
                   [](ShellRun& run) { EXPECT_EQ(field(run.snap("menu"), 6, 46), "NONE.MAC"); }));
  // The output name itself is acceptable; what is missing is the picture. The output file must not
  // be left behind in that case either.
  all.push_back(message_case("ConversionBeforeAnyPicture", one_picture,
                             R"(F3 "out" Enter Snap:message Enter Snap:menu)",
                             "No picture to convert: choose one with F2 first",
                             [](ShellRun& run) { EXPECT_FALSE(run.exists("OUT.MAC")); }));

  // Each entry gives the name, the setup of the drive, the keys, the program arguments and the
  // check, in that order.
  const std::vector<Scenario> more = {
      {"FieldTakes32CharactersAndBackspace",
       one_picture,
       R"(F2 "abcdefghijklmnopqrstuvwxyz0123456" Snap:typed Backspace Backspace Snap:two-erased)"
       R"( Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace)"
       R"( Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace)"
       R"( Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace)"
       R"( Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace)"
       R"( Backspace "q" Snap:retyped)",
       {},
       [](ShellRun& run) {
         const Screen typed = run.snap("typed");
         // 26 letters and 7 digits are 33 characters. The field holds 32, so the final "6" is
         // dropped.
         EXPECT_EQ(field(typed, 3, 46), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
         // The value starts at column 46, so after 32 characters the cursor stands at 46 + 32 =
         // 78. The zero shows that the character too many was dropped without a beep.
         EXPECT_EQ(typed.header, "mode=text cursor=3,78 beeps=0");
         EXPECT_EQ(field(run.snap("two-erased"), 3, 46), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
         // 30 characters were left and 33 more Backspaces followed, so the last three met an empty
         // field. "Q" at the start of the field shows that they did not move the cursor out of it.
         EXPECT_EQ(field(run.snap("retyped"), 3, 46), "Q");
       }},
      {"F2WithAnotherFunctionKeyGoesStraightOn",
       one_picture,
       R"(F2 "art" F6 Snap:menu)",
       {},
       [](ShellRun& run) {
         // F6 does two things here: it ends the entry, so that the name is accepted with its
         // extension, and then it changes the sizing as it would on the menu.
         const Screen s = run.snap("menu");
         expect_menu(s);  // no preview was started
         EXPECT_EQ(field(s, 3, 46), "ART.PIC");
         EXPECT_EQ(option(s, 13), "  squeezed ");
       }},

      // ---- F1: directories ----
      {"F1DirectoryWithoutPattern",
       [](ShellRun& run) {
         one_picture(run);
         // The file is there so that the directory SUB exists. It must not turn up in the message
         // area.
         run.write("SUB/INNER.PIC", "x");
       },
       R"(F1 "\\sub" Enter Snap:menu)",
       {},
       [](ShellRun& run) {
         const Screen s = run.snap("menu");
         EXPECT_EQ(area(s, 8), "C:\\SUB");  // no list without a pattern
         EXPECT_EQ(area(s, 9), "");
         EXPECT_EQ(field(s, 3, 7), "\\SUB");
       }},
      {"F1RelativeNamesBelowTheDirectoryInUse",
       [](ShellRun& run) {
         one_picture(run);
         run.write("SUB/INNER/DEEP.PIC", "x");
       },
       R"(F1 "sub" Enter F1 "inner\\*.pic" Enter Snap:menu)",
       {},
       [](ShellRun& run) {
         // The second entry is taken below the first: "sub" leads to \SUB, and "inner\*.pic" from
         // there to \SUB\INNER\*.PIC. The doubled backslash in the keys stands for one typed
         // backslash.
         const Screen s = run.snap("menu");
         EXPECT_EQ(field(s, 3, 7), "\\SUB\\INNER\\*.PIC");
         EXPECT_EQ(area(s, 8), "C:\\SUB\\INNER");
         EXPECT_EQ(area(s, 9), "DEEP    .PIC");
       }},
      {"F1NoSuchDirectory",
       one_picture,
       R"(F1 "\\nope" Enter Snap:message Enter Snap:menu)",
       {},
       [](ShellRun& run) {
         const Screen shown = run.snap("message");
         EXPECT_EQ(area(shown, 8), "No such drive/directory: \\NOPE");
         EXPECT_EQ(shown.beeps(), 1);
         // The directory is applied before the box is drawn.
         EXPECT_EQ(shown.row(1), std::string(80, ' '));
         // The refused directory is given up, and the earlier one is back in the field and listed
         // with its pattern.
         const Screen after = run.snap("menu");
         EXPECT_EQ(field(after, 3, 7), "\\*.*");
         EXPECT_EQ(area(after, 8), "C:\\");
         EXPECT_EQ(area(after, 9), "ART     .PIC");
       }},
      {"F1NoSuchDrive",
       one_picture,
       R"(F1 "q:" Enter Snap:message Enter Snap:menu)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(area(run.snap("message"), 8), "No such drive/directory: Q:");
         EXPECT_EQ(area(run.snap("menu"), 9), "ART     .PIC");
       }},
      {"F1PatternMatchesNothing",
       one_picture,
       R"(F1 "*.xyz" Enter Snap:message Enter Snap:menu)",
       {},
       [](ShellRun& run) {
         // The message shows the pattern with the directory it was applied to, the root, although
         // it was typed without one.
         EXPECT_EQ(area(run.snap("message"), 8), "No files found: \\*.XYZ");
         const Screen after = run.snap("menu");
         EXPECT_EQ(field(after, 3, 7), "\\*.*");
         EXPECT_EQ(area(after, 9), "ART     .PIC");
       }},
      {"F1OtherDriveAndItsMissingDirectory",
       [](ShellRun& run) {
         one_picture(run);
         // Without this mount the drive itself would be missing, which gives the same kind of
         // message and would hide the case meant here.
         run.mount_d = true;
         run.write_d("ON_D.PIC", "x");
       },
       R"(F1 "d:\\nope" Enter Snap:message Enter Snap:back F1 "d:" Enter Snap:drive-d)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(area(run.snap("message"), 8), "No such drive/directory: D:\\NOPE");
         // Back to the other drive's own current directory, listed.
         const Screen back = run.snap("back");
         // The fallback is on D:, not C:. The change of drive holds although the directory after
         // it was refused.
         EXPECT_EQ(area(back, 8), "D:\\");
         EXPECT_EQ(area(back, 9), "ON_D    .PIC");
         const Screen drive = run.snap("drive-d");
         EXPECT_EQ(area(drive, 8), "D:\\");  // a drive alone has no pattern: no list
         EXPECT_EQ(area(drive, 9), "");
       }},
      {"F1AfterHelpDrawsTheMenuAgain",
       one_picture,
       "F8 Enter F1 Enter Snap:menu",
       {"/DDIR=\\"},  // no help file there: one page
       [](ShellRun& run) { EXPECT_EQ(area(run.snap("menu"), 9), "ART     .PIC"); }},
      {"StartDirectoryFromIdir",
       [](ShellRun& run) { run.write("ART/ONE.PIC", "x"); },
       "Snap:menu",
       {"/IDIR=art"},
       [](ShellRun& run) {
         const Screen s = run.snap("menu");
         // The name was given without a leading backslash or a pattern. The menu shows the full
         // path from the root, with "*.*" added.
         EXPECT_EQ(field(s, 3, 7), "\\ART\\*.*");
         EXPECT_EQ(area(s, 8), "C:\\ART");
         EXPECT_NE(area(s, 9).find("ONE     .PIC"), std::string::npos);
       }},
      {"StartDirectoryOnAMissingDrive",
       one_picture,
       "Snap:menu",
       {"/IDIR=Q:\\ART"},
       [](ShellRun& run) {
         const Screen s = run.snap("menu");
         // A missing drive in /IDIR= is passed over without a message, and the start directory is
         // listed as if no switch had been given.
         EXPECT_EQ(field(s, 3, 7), "\\*.*");
         EXPECT_EQ(area(s, 8), "C:\\");
       }},

      // ---- Options ----
      {"ContrastAndSizingCycle",
       one_picture,
       "F7 F7 F7 Snap:solarized F7 Snap:soft F7 F7 Snap:enhanced F6 Snap:squeezed F6 Snap:normal",
       {},
       [](ShellRun& run) {
         // F7 goes round five contrasts: Normal, ENHANCED, CRISPY, SOLARIZED, soft. Three presses
         // reach this one, and the sixth has passed Normal again and stands at ENHANCED. Code 0x0F
         // is a sun in code page 437 and takes the place of the O.
         EXPECT_EQ(option(run.snap("solarized"), 16), " S\x0FLARIZED ");
         EXPECT_EQ(run.snap("solarized").attr(16, 69), 0x3C);
         EXPECT_EQ(option(run.snap("soft"), 16), "  s o f t  ");
         EXPECT_EQ(run.snap("soft").attr(16, 69), 0x3A);
         EXPECT_EQ(option(run.snap("enhanced"), 16), "  ENHANCED ");
         // Sizing has two values, so the second F6 is back at NORMAL.
         EXPECT_EQ(option(run.snap("squeezed"), 13), "  squeezed ");
         EXPECT_EQ(run.snap("squeezed").attr(13, 69), 0x36);
         EXPECT_EQ(option(run.snap("normal"), 13), "   NORMAL  ");
         EXPECT_EQ(run.snap("normal").attr(13, 69), 0x3D);
       }},

      // ---- Help ----
      {"HelpPagesOfTheShippedFile",
       [](ShellRun& run) {
         one_picture(run);
         run.write("VORNHELP.DAT", shipped_help_file());
       },
       "F8 Snap:page-1 x Snap:page-2 x Snap:page-3 Enter Snap:after-help",
       {},
       [](ShellRun& run) {
         // Any key turns the page, as the "x" does here. The snapshots must be read in the order
         // of the pages.
         const Screen first = run.snap("page-1");
         EXPECT_NE(area(first, 8).find("printer-art"), std::string::npos);
         EXPECT_EQ(first.attr(8, 2), 0x39);
         EXPECT_NE(area(run.snap("page-2"), 8).find("Options"), std::string::npos);
         const Screen last = run.snap("page-3");
         EXPECT_NE(area(last, 8).find("Stopping"), std::string::npos);
         // The start-up options, /CHARSET= with them, and the last line of
         // the page still inside the message area (rows 8 to 24).
         std::string options;
         // Joins the rows so that the switch may stand on any of them, and a failure prints the
         // whole page.
         for (int row = 8; row <= 24; ++row) options += area(last, row) + "\n";
         EXPECT_NE(options.find("/CHARSET=UTF8"), std::string::npos) << options;
         EXPECT_NE(area(last, 23).find("Press RETURN"), std::string::npos) << options;
         // The help stays in the message area after F8 has ended.
         EXPECT_NE(area(run.snap("after-help"), 8).find("Stopping"), std::string::npos);
       }},
      {"HelpFileMissing",
       one_picture,
       "F8 Snap:help",
       {"/DDIR=\\"},  // named, so the installed help file is not looked for
       [](ShellRun& run) {
         const Screen s = run.snap("help");
         // The directory is a lone backslash, and the path still has just one before the file
         // name.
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
       "F8 Snap:page-1 x Snap:page-2 Enter Snap:menu",
       {},
       [](ShellRun& run) {
         const Screen first = run.snap("page-1");
         EXPECT_EQ(area(first, 8), "END");  // a page's first line is text
         EXPECT_EQ(area(first, 9), std::string(67, 'x'));
         EXPECT_EQ(first.ch(9, 68), 0xBA);  // the box is not overwritten
         EXPECT_EQ(area(first, 24), "LINE 17");
         const Screen second = run.snap("page-2");
         EXPECT_EQ(area(second, 8), "LINE 18");
         EXPECT_EQ(area(second, 9), "LINE 19");
         // Row 10 held text on the first page, so a blank here shows that the area is cleared
         // between pages.
         EXPECT_EQ(area(second, 10), "");
         expect_menu(run.snap("menu"));
       }},
      {"HelpOnAnotherDrive",
       [](ShellRun& run) {
         one_picture(run);
         run.mount_d = true;
         run.write_d("HELP/VORNHELP.DAT", "from d\r\nEND\r\n");
       },
       "F8 Snap:help Enter F1 Enter Snap:menu",
       {"/DDIR=D:\\HELP"},
       [](ShellRun& run) {
         EXPECT_EQ(area(run.snap("help"), 8), "from d");
         // Reading the help from D: must not leave that drive selected, or F1 would list the wrong
         // directory.
         EXPECT_EQ(area(run.snap("menu"), 8), "C:\\");  // back on drive C:
       }},
      {"HelpInTheRootOfAnotherDrive",
       [](ShellRun& run) {
         one_picture(run);
         run.mount_d = true;
         run.write_d("VORNHELP.DAT", "root of d\r\nEND\r\n");
       },
       "F8 Snap:help",
       {"/DDIR=D:\\"},
       [](ShellRun& run) { EXPECT_EQ(area(run.snap("help"), 8), "root of d"); }},
      {"F9InAHelpPageEndsOnlyTheHelp",
       [](ShellRun& run) {
         one_picture(run);
         // SCRN ends a page and END the help. F9 is pressed on the first page, so "two" is not
         // reached.
         run.write("VORNHELP.DAT", "one\r\nSCRN\r\ntwo\r\nEND\r\n");
       },
       "F8 Snap:help F9 Enter F1 Enter Snap:menu",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(area(run.snap("help"), 8), "one");
         const Screen s = run.snap("menu");
         expect_menu(s);
         // The help file lies in the same directory and can follow on this row, so just the first
         // cell of 8 + 4 characters is compared.
         EXPECT_EQ(area(s, 9).substr(0, 12), "ART     .PIC");
       }},

  };
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

}  // namespace shell_test
