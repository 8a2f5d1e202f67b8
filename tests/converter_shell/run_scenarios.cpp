// Scenarios of what the menu starts: previews and conversions, F9 and F10
// at every stage, the embedded view, start-up and the keyboard's odd keys.
#include <gtest/gtest.h>

#include "scenario.h"

namespace shell_test {

// Drives the menu into what it starts (the information screen, previews, conversions and the
// embedded view) and checks the screens and files left behind. Each scenario sets up a drive,
// plays a key script and then reads its snapshots by name. Converted files are compared byte for
// byte with a batch conversion of the same input, so no expected picture is stored here. What F9
// and F10 do depends on where they are pressed: on the menu they end the program, while during a
// preview or conversion they lead back to it, F9 keeping the chosen names and F10 dropping them.
std::vector<Scenario> run_scenarios() {
  return {
      // ---- Preview and conversion ----
      {"PreviewIsCentred",
       one_picture,
       R"(F2 "art" Enter Snap:info F7 F8 F1 Snap:info-changed Enter Snap:preview x Snap:menu)",
       {},
       [](ShellRun& run) {
         const Screen info = run.snap("info");
         EXPECT_EQ(area(info, 9), " Picture has  57  lines and  80  columns.");
         EXPECT_EQ(area(info, 17), " At this time, you will just be previewing the Picture");
         EXPECT_EQ(area(info, 22), " Press RETURN when ready to go on.");
         EXPECT_EQ(info.attr(9, 2), 0x3A);
         const Screen changed = run.snap("info-changed");  // F1 and F8 are ignored here
         EXPECT_EQ(area(changed, 9), " Picture has  57  lines and  80  columns.");
         // F7 still works here: one press changes the contrast, and the information text stays on
         // the screen.
         EXPECT_EQ(option(changed, 16), "  ENHANCED ");
         const Screen drawn = run.snap("preview");
         EXPECT_EQ(drawn.header.substr(0, 15), "mode=two-colour");
         // 57 lines of 80 columns start at pixel row 13, x 160.
         bool top_row_inked = false;
         // A pixel of 0 is ink. 80 columns of 4 pixels are 320 wide, so the picture covers x 160
         // to 479. The loop gathers ink along the whole row because single cells may be blank
         // there.
         for (int x = 160; x < 480; ++x) top_row_inked |= drawn.pixel(x, 13) == 0;
         EXPECT_TRUE(top_row_inked);
         // The row just above the picture must be bare over the full width. Together with the ink
         // in row 13 this fixes the top edge exactly.
         for (int x = 0; x < 640; ++x) ASSERT_EQ(drawn.pixel(x, 12), 1) << x;
         // 57 lines of 3 pixel rows are 171, which gives rows 13 to 183. The column just left of
         // the picture must be bare in all of them.
         for (int y = 13; y < 184; ++y) ASSERT_EQ(drawn.pixel(159, y), 1) << y;
         // " [ Preview Complete! ] " in the character cells of row 25.
         EXPECT_EQ(drawn.pixel(0, 196), 0);
         expect_menu(run.snap("menu"));
         EXPECT_EQ(field(run.snap("menu"), 3, 46), "ART.PIC");
       }},
      {"SqueezedPreviewChosenOnTheInformationScreen",
       one_picture,
       R"(F2 "art" Enter F6 Snap:info Enter Snap:preview)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(option(run.snap("info"), 13), "  squeezed ");
         const Screen drawn = run.snap("preview");
         // (99 - 57) x 2 / 2 = 42; (213 - 80) x 3 / 2 = 199.
         bool inked = false;
         // Squeezed cells are 3 pixels wide and 2 high. Ink in the first pixel column near the top
         // shows that the left edge is where the sum above puts it.
         for (int y = 42; y < 45; ++y) inked |= drawn.pixel(199, y) == 0;
         EXPECT_TRUE(inked);
         for (int x = 0; x < 640; ++x) ASSERT_EQ(drawn.pixel(x, 41), 1) << x;
         // 57 lines of 2 rows are 114, so the picture runs from row 42 to row 155.
         for (int y = 42; y < 156; ++y) ASSERT_EQ(drawn.pixel(198, y), 1) << y;
       }},
      {"ConversionEqualsBatchConversion",
       [](ShellRun& run) { run.write("ART.PIC", art_file(130, 90, 'W') + "tail\r\n"); },
       R"(F2 "art" F3 "out" Enter Snap:info Enter Snap:menu)",
       {},
       [](ShellRun& run) {
         const Screen info = run.snap("info");
         // Naming an output file with F3 is what turns the preview into a conversion, and the
         // information screen says so before anything is written.
         EXPECT_EQ(area(info, 17), " At this time, you are requesting the conversion of the");
         const Screen after = run.snap("menu");
         expect_fields(after, "ART.PIC", "OUT.MAC", "NONE.MAC");
         ASSERT_TRUE(run.exists("OUT.MAC"));
         EXPECT_EQ(run.read("OUT.MAC"), batch_picture(run, "ART.PIC"));
       }},
      {"SqueezedCrispyConversionEqualsBatchConversion",
       [](ShellRun& run) { run.write("SKY.TXT", art_file(40, 60, 'o') + art_file(20, 30, '.')); },
       R"(F6 F7 F7 F2 "sky.txt" F3 "sky" Enter Enter Snap:menu)",
       {},
       [](ShellRun& run) {
         ASSERT_TRUE(run.exists("SKY.MAC"));
         // One F6 chooses squeezed and two F7 choose CRISPY, the third contrast, which the batch
         // option calls 3. The typed .TXT is kept, so no .PIC is looked for.
         EXPECT_EQ(run.read("SKY.MAC"),
                   batch_picture(run, "SKY.TXT", "--sizing=squeezed --contrast=3"));
       }},

      {"CharsetSwitchConvertsAsBatchCharset",
       [](ShellRun& run) {
         // Braille, a block, a box corner and an accented letter a line.
         run.write("ART.PIC",
                   "\xE2\xA3\xBF\xE2\x96\x88\xE2\x94\x8C\xC3\xA9\r\n"
                   "\xE2\xA0\x81\xE2\x96\x9A\xE2\x94\x80x\r\n");
       },
       R"(F2 "art" F3 "out" Enter Snap:info Enter Snap:menu)",
       {"/charset=utf8"},
       [](ShellRun& run) {
         // The first line is 3 + 3 + 3 + 2 = 11 bytes but 4 characters. Four columns therefore
         // show that the switch is already in force when the picture is measured.
         EXPECT_EQ(area(run.snap("info"), 9), " Picture has  2  lines and  4  columns.");
         ASSERT_TRUE(run.exists("OUT.MAC"));
         EXPECT_EQ(run.read("OUT.MAC"), batch_picture(run, "ART.PIC", "--charset=utf-8 --force"));
         // The same file read without the charset must give another picture. Otherwise the
         // comparison above would pass even if the switch had no effect.
         EXPECT_NE(run.read("OUT.MAC"), batch_picture(run, "ART.PIC", "--force"));
       }},

      {"UnknownSwitchesAreNamedOnceOnTheMessageLine",
       one_picture,
       R"(Snap:warned Enter Snap:menu F2 "art" Enter Enter x Snap:again)",
       {"/foo", "/BWMON/X=1", "/charset=utf8"},
       [](ShellRun& run) {
         const Screen warned = run.snap("warned");
         // The unknown switches are gathered from all arguments, in capitals and in the order
         // given. "/X=1" is found although it is joined to a known switch.
         EXPECT_EQ(area(warned, 8), "Unknown options ignored: /FOO /X=1");
         EXPECT_EQ(area(warned, 9), "Press RETURN to continue ...");
         // The switches it knows still count: no colours.
         EXPECT_EQ(warned.attr(1, 1), 0x70);
         expect_menu(run.snap("menu"));
         EXPECT_EQ(area(run.snap("again"), 8), "C:\\");  // not after a preview
       }},

      // ---- F9 and F10 ----
      {"F9OnTheMenuEndsTheProgram",
       one_picture,
       "Snap:menu F9",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(run.result.status, 0);
         // The keys take no snapshot of this name; it shows the screen as the program left it,
         // here cleared and in plain white on black.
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
         // The entry is unfinished at this point. F10 ends the program from inside the field, with
         // the same good status as from the menu.
         EXPECT_EQ(run.result.status, 0);
         EXPECT_EQ(run.snap("final").row(3), std::string(80, ' '));
       }},
      {"F9OnTheInformationScreenReturnsToTheMenu",
       one_picture,
       R"(F2 "art" Enter Snap:info F9 Snap:menu)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(area(run.snap("info"), 22), " Press RETURN when ready to go on.");
         const Screen s = run.snap("menu");
         expect_menu(s);
         // F9 leaves the information screen but keeps the picture's name, so Enter could start
         // again from here.
         expect_fields(s, "ART.PIC", "NONE.MAC", "NONE.MAC");
       }},
      {"F10OnTheInformationScreenForgetsTheNames",
       one_picture,
       R"(F3 "out" F2 "art" Enter Snap:info F10 Snap:menu)",
       {},
       [](ShellRun& run) {
         // F2 was pressed while the F3 field was open, and "out" was still accepted. Both names
         // are set before F10 drops them.
         expect_fields(run.snap("info"), "ART.PIC", "OUT.MAC", "NONE.MAC");
         const Screen s = run.snap("menu");
         expect_menu(s);
         expect_fields(s, "NONE.PIC", "NONE.MAC", "NONE.MAC");
         EXPECT_EQ(field(s, 3, 7), "\\");  // the file pattern is dropped too
       }},
      {"F9WhileAnOptionWaitsOnTheInformationScreen",
       one_picture,
       R"(F2 "art" Enter F7 Snap:info F9 Snap:menu)",
       {},
       [](ShellRun& run) {
         // The changed option shows that the screen has handled F7 and gone back to waiting, so F9
         // is tested in that second wait.
         EXPECT_EQ(option(run.snap("info"), 16), "  ENHANCED ");
         const Screen s = run.snap("menu");
         expect_menu(s);
         EXPECT_EQ(field(s, 3, 46), "ART.PIC");
       }},
      {"F10InTheMiddleOfAConversionSavesNothing",
       [](ShellRun& run) { run.write("ART.PIC", art_file(130, 160, '#')); },
       R"(F2 "art" F3 "out" Enter Enter Delay:20000 F10 Snap:menu)",
       {},
       [](ShellRun& run) {
         // The delay lets the conversion get under way before F10 arrives. A conversion that is
         // stopped must not leave part of a file behind.
         EXPECT_FALSE(run.exists("OUT.MAC"));
         const Screen s = run.snap("menu");
         expect_menu(s);
         expect_fields(s, "NONE.PIC", "NONE.MAC", "NONE.MAC");
       }},
      {"F9InTheMiddleOfAConversionSavesNothing",
       [](ShellRun& run) { run.write("ART.PIC", art_file(130, 160, '#')); },
       R"(F2 "art" F3 "out" Enter Enter Delay:20000 F9 Snap:menu)",
       {},
       [](ShellRun& run) {
         EXPECT_FALSE(run.exists("OUT.MAC"));
         const Screen s = run.snap("menu");
         expect_menu(s);
         // Apart from the key, this is the same run as with F10. Here both names survive, though
         // the output file still does not exist.
         expect_fields(s, "ART.PIC", "OUT.MAC", "NONE.MAC");
       }},
      {"F9InTheMiddleOfAPreviewReturnsToTheMenu",
       [](ShellRun& run) { run.write("ART.PIC", art_file(66, 160, '#')); },
       R"(F2 "art" Enter Enter Delay:10000 F9 Snap:menu)",
       {},
       [](ShellRun& run) { expect_menu(run.snap("menu")); }},

      // ---- The embedded view ----
      {"ViewOfTheConvertedPictureResetsTheOptions",
       one_picture,
       R"(F6 F7 F2 "art" F3 "out" Enter Enter F4 "out" Enter Snap:notice x Snap:view Esc Snap:menu)"
       R"( F3 "two" Enter Enter Snap:converted)",
       {},
       [](ShellRun& run) {
         // F4 names the file just converted. The notice comes first, and the "x" that ends it
         // leads to the view.
         const Screen notice = run.snap("notice");
         EXPECT_EQ(area(notice, 9), " The image file is a Paintex file.  It will be loaded by the");
         EXPECT_EQ(area(notice, 10), " LUXO Paintex viewer incorporated into SOLV.  Once in the");
         EXPECT_EQ(area(notice, 13), " noted 'In Save Area'.  Press any key to continue.");
         EXPECT_EQ(notice.attr(9, 2), 0x3A);
         const Screen view = run.snap("view");
         EXPECT_EQ(view.header.substr(0, 15), "mode=two-colour");
         bool inked = false;
         // Two-colour graphics keep the even pixel rows in the first 8000 bytes of video memory:
         // 100 rows of 80 bytes. One byte that is not zero is enough to show that something was
         // drawn.
         for (std::size_t i = 0; i < 8000; ++i) inked |= view.vram[i] != 0;
         EXPECT_TRUE(inked);
         const Screen after = run.snap("menu");
         expect_menu(after);
         // The view clears the F2 name but leaves the F3 and F4 names alone.
         expect_fields(after, "NONE.PIC", "OUT.MAC", "OUT.MAC");
         // F6 and F7 had been pressed before the view, so these values show a reset and not just
         // untouched defaults.
         EXPECT_EQ(option(after, 13), "   NORMAL  ");
         EXPECT_EQ(option(after, 16), "   Normal  ");
         // The picture accepted before the view is still the one converted.
         ASSERT_TRUE(run.exists("TWO.MAC"));
         // The batch run is given no options. Equal files show that the reset values are really
         // used by the conversion and not merely displayed.
         EXPECT_EQ(run.read("TWO.MAC"), batch_picture(run, "ART.PIC"));
       }},
      {"ViewSendsAltDToTheEngine",
       [](ShellRun& run) {
         one_picture(run);
         copy_sample(run, "GREYS.MAC", "GREYS.MAC");
       },
       R"(F4 "greys" Enter x Snap:view Alt-D Snap:after-alt-d Esc)",
       {},
       [](ShellRun& run) {
         // Fixes the count before Alt-D, so that the one beep below can be put down to that key.
         EXPECT_EQ(run.snap("view").beeps(), 0);
         const Screen s = run.snap("after-alt-d");
         EXPECT_EQ(s.beeps(), 1);
         EXPECT_EQ(s.header.substr(0, 15), "mode=two-colour");  // no prompt
       }},
      {"F9DuringAViewEndsTheProgram",
       [](ShellRun& run) {
         one_picture(run);
         copy_sample(run, "GREYS.MAC", "GREYS.MAC");
       },
       R"(F4 "greys" Enter x Snap:view F9)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(run.snap("view").header.substr(0, 15), "mode=two-colour");
         // Esc would have led back to the menu. F9 ends the whole program from the view, with a
         // good status and the screen back in text mode.
         EXPECT_EQ(run.result.status, 0);
         EXPECT_TRUE(run.snap("final").text_mode());
       }},
      {"BossScreenInTheView",
       [](ShellRun& run) {
         one_picture(run);
         copy_sample(run, "GREYS.MAC", "GREYS.MAC");
       },
       R"(F4 "greys" Enter x P Snap:colours Ins Snap:boss Ctrl-Home Snap:back Esc)",
       {},
       [](ShellRun& run) {
         const Screen boss = run.snap("boss");
         // Ins replaces the picture with a text screen that looks like a DOS prompt.
         EXPECT_TRUE(boss.text_mode());
         EXPECT_EQ(boss.cells(2, 1, 5), "C:\\ >");
         const Screen back = run.snap("back");
         EXPECT_EQ(back.header.substr(0, 16), "mode=four-colour");
         // "colours" was taken after P had switched to four colours and before Ins. Equal video
         // memory means that Ctrl-Home brings back the whole picture, not just the mode.
         EXPECT_EQ(back.vram, run.snap("colours").vram);
       }},

      // ---- Start-up and odd keys ----
      {"MonochromeAdapterIsRefused",
       one_picture,
       "Snap:start",
       {"--mono"},
       [](ShellRun& run) {
         // The program gives up before the menu, so the check reads the final screen instead of
         // the snapshot that the keys ask for.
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
         // The code of "(" is 40, two below that of "*", so after 128 it makes scan code 67, which
         // is F9. Pressed this way, F9 ends with status 1 where the plain key ends with 0.
         EXPECT_EQ(run.result.status, 1);
         const Screen s = run.snap("final");
         std::string screen;
         // Joins all 25 rows, so the test does not depend on where the message is written.
         for (int r = 1; r <= 25; ++r) screen += s.row(r);
         EXPECT_NE(screen.find("ERROR AT F9"), std::string::npos);
       }},
      {"AnnouncedKeyIsReadInstead",
       one_picture,
       "\"\xC2\xA0\" F6 Snap:menu",
       {},
       [](ShellRun& run) { EXPECT_EQ(option(run.snap("menu"), 13), "  squeezed "); }},
      // 128 and "*" make scan code 69, a function key without a handler.
      {"KeyWithoutAHandlerIsIgnored",
       one_picture,
       "\"\xC3\x87*\" F6 Snap:menu",
       {},
       [](ShellRun& run) { EXPECT_EQ(option(run.snap("menu"), 13), "  squeezed "); }},
      {"ControlKeysAreNotTypedIntoAField",
       one_picture,
       R"(F2 "a" Esc Tab "b" Snap:menu)",
       {},
       [](ShellRun& run) { EXPECT_EQ(field(run.snap("menu"), 3, 46), "AB"); }},
      // The directory to go back to fails as well: the root of the drive
      // ends the round of messages.
      {"RestoredDirectoryFailingAgainFallsBackToTheRoot",
       [](ShellRun& run) {
         one_picture(run);
         // D: must exist but hold nothing: the drive can then be selected, while both the
         // directory and the later "*.*" fail.
         run.mount_d = true;  // an empty drive
       },
       R"(F1 "d:\\nope" Enter Snap:message Enter Snap:second-message Enter Snap:menu)",
       {},
       [](ShellRun& run) {
         EXPECT_EQ(area(run.snap("message"), 8), "No such drive/directory: D:\\NOPE");
         // The first Enter goes back to "\*.*", but on D:, which is now the current drive and has
         // no file to match.
         EXPECT_EQ(area(run.snap("second-message"), 8), "No files found: \\*.*");
         const Screen s = run.snap("menu");
         expect_menu(s);
         EXPECT_EQ(area(s, 8), "D:\\");
         // The last fallback has no pattern, so nothing is listed and no third message can arise.
         // The two beeps below are one for each message.
         EXPECT_EQ(field(s, 3, 7), "\\");
         EXPECT_EQ(s.beeps(), 2);
       }},
  };
}

}  // namespace shell_test
