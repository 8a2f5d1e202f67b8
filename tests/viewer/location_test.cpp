// The text rules that turn a typed line into a directory and a pattern.
#include "viewer/location.h"

#include <gtest/gtest.h>

namespace viewer {
namespace {

TEST(CompleteDriveLine, MakesTheLineRelativeToTheDrivesDirectory) {
  struct Case {
    const char* line;
    const char* current_path;
    const char* expected;
  };
  const Case cases[] = {
      {"C:", "\\", "\\*.MAC"},             // the root: one of two "\" dropped
      {"C:", "\\PICS", "\\PICS\\*.MAC"},   // the drive's own current directory
      {"C:FOO", "\\", "\\FOO"},            // relative to the root
      {"C:FOO", "\\PICS", "\\PICS\\FOO"},  // relative to a subdirectory
      {"C:\\ART", "\\PICS", "\\ART"},      // absolute: current_path not used
      {"C:\\\\ART", "\\PICS", "\\ART"},    // doubled "\" after the colon
      {"D:A.MAC", "\\X", "\\X\\A.MAC"},    // a name stays a name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " in " + c.current_path);
    EXPECT_EQ(complete_drive_line(c.line, c.current_path), c.expected);
  }
}

TEST(SplitLocation, DirectoryBeforeTheLastBackslashPatternAfterIt) {
  struct Case {
    const char* line;
    const char* directory;
    const char* spec;
  };
  const Case cases[] = {
      {"\\", "\\", "*.MAC"},                    // the root alone
      {"\\*.PIC", "\\", "*.PIC"},               // a pattern at the root
      {"\\PICS", "\\PICS", "*.MAC"},            // no "." anywhere: a directory
      {"\\PICS\\", "\\PICS", "*.MAC"},          // trailing "\"
      {"PICS\\", "PICS", "*.MAC"},              // relative
      {"\\A\\B\\C", "\\A\\B\\C", "*.MAC"},      // nested, no "."
      {"\\PICS\\A.MAC", "\\PICS", "A.MAC"},     // a file name becomes the pattern
      {"\\PICS\\*.PIC", "\\PICS", "*.PIC"},     // a pattern after a directory
      {"\\OLD.DIR\\", "\\OLD.DIR", "*.MAC"},    // "." in a directory, trailing "\"
      {"..\\", "..", "*.MAC"},                  // the parent
      {"\\PICS\\X.\\", "\\PICS\\X.", "*.MAC"},  // the first trailing "\" ends the search
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const LocationSplit split = split_location(c.line);
    EXPECT_EQ(split.directory, c.directory);
    EXPECT_EQ(split.spec, c.spec);
  }
}

// Kept on purpose: only the whole line is searched for a ".", so the dots
// of ".." make the last name a pattern instead of a directory.
TEST(SplitLocation, DotsOfTheParentMakeTheLastNameAPattern) {
  const LocationSplit split = split_location("..\\PICS");
  EXPECT_EQ(split.directory, "..");
  EXPECT_EQ(split.spec, "PICS");
}

}  // namespace
}  // namespace viewer
