// DOS wildcard rules: names and patterns compared in the padded 8 + 3 form.
#include "engine/dos/wildcard.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(Wildcard, MatchesAsDosDoes) {
  const MatchCase cases[] = {
      {"*.*", "PIC.MAC", true},
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.MAC", "PIC.MAC", true},
      {"*.MAC", "PICTURE.MAC", true},
      {"*.MAC", "PIC.TXT", false},
      {"*.MAC", "MAC", false},
      {"*.MAC", "PIC.MA", false},
      {"*.mac", "PIC.MAC", true},
      {"*.M*", "PIC.MAC", true},
      {"*.M?", "PIC.MA", true},
      {"*.M?", "PIC.MAC", false},
      {"PIC.MAC", "PIC.MAC", true},
      {"PIC.MAC", "PIC1.MAC", false},
      {"P?C.MAC", "PIC.MAC", true},
      {"P?C.MAC", "PC.MAC", false},
      {"PI*.M*", "PICTURE.MAC", true},
      {"PI*.M*", "PAINT.MAC", false},
      // Without an extension a pattern matches only names without one.
      {"*", "README", true},
      {"*", "PIC.MAC", false},
      {"*.", "README", true},
      {"*.", "PIC.MAC", false},
      {"README", "README", true},
      {"README", "README.TXT", false},
      // "?" also matches the blanks that pad a shorter name.
      {"?", "A", true},
      {"?", "AB", false},
      {"??", "A", true},
      {"??", "AB", true},
      {"?.MAC", "A.MAC", true},
      {"????????.???", "PICTURES.MAC", true},
      {"????????.???", "A", true},
      // Characters after "*" in the same part count for nothing.
      {"*A.MAC", "PIC.MAC", true},
      {"P*Z.M*Q", "PIC.MAC", true},
      // A pattern is cut to 8 + 3 as names are.
      {"PICTURES1.MAC", "PICTURES.MAC", true},
      {"PIC.MACRO", "PIC.MAC", true},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
    auto pattern = Pattern::parse(c.pattern);
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->matches(split_name(c.name)), c.matches);
  }
}

TEST(Wildcard, RefusesWhatDosRefuses) {
  for (const char* bad : {"", ".MAC", "A.B.C", "A+B.MAC", "A B.MAC", "A|B", "A:B", "\x82.MAC"}) {
    SCOPED_TRACE(bad);
    auto pattern = Pattern::parse(bad);
    ASSERT_FALSE(pattern);
    EXPECT_EQ(pattern.error(), Error::invalid_name);
  }
}

}  // namespace
}  // namespace dos
