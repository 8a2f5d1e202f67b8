#include "engine/platform/key_script.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(KeyScript, GoodScripts) {
  const struct {
    const char* script;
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
      {"\xC3\x87", {character_key(128)}},  // U+00C7 is byte 128
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto parsed = parse_key_script(c.script);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(*parsed, c.items);
  }
}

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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto parsed = parse_key_script(c.script);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().find(c.message), std::string::npos) << parsed.error();
  }
}

}  // namespace
}  // namespace platform
