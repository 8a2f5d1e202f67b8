/*
 * Runs parse_key_script over tables of scripts: accepted ones are compared item by item, refused
 * ones by a fragment of their error text. A script goes in as one string and comes back either as
 * a list of keys, delays and snapshots or as a message about the token that failed. No state
 * passes from case to case, so a new row can go anywhere in its table.
 */
#include "engine/platform/key_script.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Names match in any letter case, and blanks, tabs and line ends separate tokens. Quoted text
// gives one key per character, with backslash as its escape: the script "\"\\" yields a quote and
// a backslash. Outside quotes a lone backslash is simply its own key.
TEST(KeyScript, GoodScripts) {
  const struct {
    std::string script;
    std::vector<ScriptItem> items;
  } cases[] = {
      {"", {}},
      {"  Enter\tesc\n", {k_enter, k_escape}},
      {"F1 f10 Alt-D ctrl-home",
       {extended_key(scan::f1), extended_key(scan::f10), extended_key(scan::alt_d),
        extended_key(scan::ctrl_home)}},
      {"x 7 \\", {character_key('x'), character_key('7'), character_key('\\')}},
      {"\"a b\"", {character_key('a'), character_key(' '), character_key('b')}},
      {"\"\\\"\\\\\"", {character_key('"'), character_key('\\')}},
      {"Snap Delay:250 F9", {SnapItem{}, DelayItem{250}, extended_key(scan::f9)}},
      {"snap SNAP", {SnapItem{}, SnapItem{}}},
      {"Snap:menu snap:Menu-2 SNAP:a_b Snap",
       {SnapItem{"menu"}, SnapItem{"Menu-2"}, SnapItem{"a_b"}, SnapItem{}}},
      {"Snap:" + std::string(40, 'x'), {SnapItem{std::string(40, 'x')}}},
      {"Snap:0001x Snap:x0001 Snap:finale Snap:-",
       {SnapItem{"0001x"}, SnapItem{"x0001"}, SnapItem{"finale"}, SnapItem{"-"}}},
      {"\xC3\x87", {character_key(128)}},  // U+00C7 is byte 128
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto parsed = parse_key_script(c.script);
    // Must stop the test on failure, since the comparison below dereferences the result.
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(*parsed, c.items);
  }
}

// Positions count tokens from 1, not characters: in "Enter F11" the bad one is token 2.
TEST(KeyScript, BadScriptsNameTheTokenAndItsPosition) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"Enter F11", "token 2 \"F11\" is not a key"},
      {"ab", "token 1 \"ab\" is not a key"},
      {"Delay:", "token 1 \"Delay:\" needs a whole number of steps"},
      {"Delay:-3", "needs a whole number"},
      {"x \"open", "token 2"},
      {"\xE2\x82\xAC", "is not a key"},  // the euro sign has no code page 437 form
      {"\xC0\xAF", "is not a key"},      // an overlong "/" is no character
      {"\xED\xA0\x80", "is not a key"},  // nor is an encoded surrogate
      {"\"a\xE0\x80\xAF\"", "token 1"},  // in a text either
      {"Snaps", "token 1 \"Snaps\" is not a key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto parsed = parse_key_script(c.script);
    ASSERT_FALSE(parsed);
    // A substring match, so a row can fix just the part that matters to it, such as the position
    // alone for the unclosed quote.
    EXPECT_NE(parsed.error().find(c.message), std::string::npos) << parsed.error();
  }
}

// A snapshot's name becomes three file names in the snapshot folder, next to
// the numbered snapshots and "final": names that could clash are refused.
TEST(KeyScript, BadSnapshotNamesAreRefused) {
  // The upper limit is tested from both sides: 40 letters pass in GoodScripts, 41 are refused
  // here.
  const std::string name_rule = "needs a name of 1 to 40 letters, digits, '-' and '_'";
  const struct {
    std::string script;
    // Owns its text because rows join name_rule to a prefix; a pointer into such a temporary would
    // dangle.
    std::string message;
  } cases[] = {
      {"Snap:", "token 1 \"Snap:\" " + name_rule},
      {"Enter Snap:a.b", "token 2 \"Snap:a.b\" " + name_rule},
      {"Snap:a/b", name_rule},
      {"Snap:..", name_rule},
      {"Snap:a:b", name_rule},
      {"Snap:" + std::string(41, 'x'), name_rule},
      {"Snap:\xC3\x87", name_rule},  // letters beyond ASCII
      {"Snap:0001", "token 1 \"Snap:0001\" has a name of digits only"},
      {"Snap:7", "has a name of digits only"},
      {"Snap:12345", "has a name of digits only"},
      {"Snap:final", "token 1 \"Snap:final\" uses the name of the final snapshot"},
      {"Snap:FINAL", "uses the name of the final snapshot"},
      {"Snap:menu x Snap:menu", "token 3 \"Snap:menu\" repeats the snapshot name menu"},
      {"Snap:menu Snap:MENU", "token 2 \"Snap:MENU\" repeats the snapshot name menu"},
  };
  // Repeats are found regardless of case, and the message quotes the first spelling: Snap:MENU
  // after Snap:menu reports "menu".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto parsed = parse_key_script(c.script);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().find(c.message), std::string::npos) << parsed.error();
    EXPECT_EQ(parsed.error().find('\n'), std::string::npos) << parsed.error();
  }
}

}  // namespace
}  // namespace platform
