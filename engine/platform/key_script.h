// Key scripts that drive the programs: key names, quoted text, single
// characters, Snap and Delay:N, separated by white space.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/platform/keys.h"
#include "engine/util/result.h"

namespace platform {

struct SnapItem {
  bool operator==(const SnapItem&) const = default;
};
struct DelayItem {
  uint64_t steps = 0;
  bool operator==(const DelayItem&) const = default;
};
using ScriptItem = std::variant<Key, SnapItem, DelayItem>;

// Text typed inside quotes becomes one Key item per character; non-ASCII
// characters are taken as UTF-8 and mapped to code page 437.
util::Result<std::vector<ScriptItem>, std::string> parse_key_script(std::string_view script);

}  // namespace platform
