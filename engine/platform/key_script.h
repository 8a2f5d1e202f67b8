// Key scripts that drive the programs: key names, quoted text, single
// characters, Snap, Snap:NAME and Delay:N, separated by white space.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/platform/keys.h"
#include "engine/util/result.h"

namespace platform {

// A snapshot: numbered (0001, 0002, ...) when name is empty, else NAME.
// Named snapshots do not take a number.
struct SnapItem {
  std::string name;
  bool operator==(const SnapItem&) const = default;
};
struct DelayItem {
  uint64_t steps = 0;
  bool operator==(const DelayItem&) const = default;
};
using ScriptItem = std::variant<Key, SnapItem, DelayItem>;

// The longest name a Snap:NAME token may give.
inline constexpr std::size_t k_max_snapshot_name = 40;

// Text typed inside quotes becomes one Key item per character; non-ASCII
// characters are taken as UTF-8 and mapped to code page 437.
util::Result<std::vector<ScriptItem>, std::string> parse_key_script(std::string_view script);

}  // namespace platform
