// Typed paths whose names DOS would cut.
#include "viewer/dos_names.h"

#include <gtest/gtest.h>

namespace viewer {
namespace {

TEST(NamesFit, OnlyNamesThatDosKeepsWhole) {
  struct Case {
    const char* path;
    bool fits;
  };
  // Each part of a path may have eight characters before the dot and three after it.
  // "ABCDEFGH.XYZ" is at the limit; a ninth letter or a fourth extension letter fails, in a
  // directory name too.
  const Case cases[] = {
      {"RINGS.MAC", true},       {"ABCDEFGH.XYZ", true}, {"ABCDEFGHI.MAC", false},
      {"A.MACX", false},         {"ABCDEFGHI", false},   {"ABCDEFGH", true},
      {"C:\\PICS\\A.MAC", true}, {"C:ABCDEFGHI", false}, {"\\LONGDIRNAME\\A.MAC", false},
      {"..\\..\\A", true},       {"\\", true},           {"", true},
      {"*.MAC", true},           {"*.MACRO", false},     {"\\PICS\\", true},
      {"RINGS.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(names_fit(c.path), c.fits);
  }
}

}  // namespace
}  // namespace viewer
