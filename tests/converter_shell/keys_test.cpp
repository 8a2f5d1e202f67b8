// The converter's key decoding: prefix bytes and upper-casing.
#include <gtest/gtest.h>

#include <deque>

#include "converter/shell_keys.h"

namespace converter {
namespace {

using platform::Key;
using viewer::KeyCode;
namespace scan = platform::scan;

struct KeyCase {
  const char* name;
  std::vector<Key> keys;  // the first, then what the prefix waits for
  KeyCode expected;
  std::size_t used;  // keys taken
};

// After 128 the characters lie as far apart as the function keys they make: '(' is four codes
// after '$', as F9 is four after F5, and ')' is one further, for F10. Extended keys pass through
// both prefixes unchanged.
TEST(ConverterKeys, PrefixBytesAndLetters) {
  const KeyCase cases[] = {
      {"letter upper-cased", {{'a', 30}}, KeyCode::character('A'), 1},
      {"other bytes unchanged", {{'7', 8}}, KeyCode::character('7'), 1},
      {"extended key", {platform::extended_key(scan::f5)}, KeyCode::extended(scan::f5), 1},
      {"255 announces the next key", {{255, 0}, {'q', 16}}, KeyCode::character('Q'), 2},
      {"255 before an extended key",
       {{255, 0}, platform::extended_key(scan::f6)},
       KeyCode::extended(scan::f6),
       2},
      {"255 twice", {{255, 0}, {255, 0}, {'x', 45}}, KeyCode::character('X'), 3},
      {"128 and '(' make F9", {{128, 0}, {'(', 0}}, KeyCode::extended(scan::f9), 2},
      {"128 and '$' make F5", {{128, 0}, {'$', 0}}, KeyCode::extended(scan::f5), 2},
      {"128 keeps an extended key",
       {{128, 0}, platform::extended_key(scan::f7)},
       KeyCode::extended(scan::f7),
       2},
      {"255 then 128 then ')'", {{255, 0}, {128, 0}, {')', 0}}, KeyCode::extended(scan::f10), 3},
      {"prefix whose key never comes", {{128, 0}}, KeyCode(), 1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The first key is handed to decode_key directly, so only the others wait in the queue and the
    // count starts at 1.
    std::deque<Key> rest(c.keys.begin() + 1, c.keys.end());
    std::size_t used = 1;
    const KeyCode got = decode_key(c.keys.front(), [&]() -> std::optional<Key> {
      // Returning before the count is raised keeps "used" at 1 for a lone 128, whose result is the
      // empty KeyCode.
      if (rest.empty()) return std::nullopt;  // the wait was stopped
      ++used;
      Key k = rest.front();
      rest.pop_front();
      return k;
    });
    EXPECT_EQ(got, c.expected);
    // A key without a prefix must not ask for another one, since that would swallow the user's
    // next key.
    EXPECT_EQ(used, c.used);
  }
}

}  // namespace
}  // namespace converter
