// DOS search patterns. DOS compares a name with a pattern in the fixed
// 11-character form (name part padded to 8, extension to 3): "?" matches any
// character there, a blank too, and "*" stands for "?" up to the end of its
// part. So "?" and "*" match only names without extension, "*.*" matches
// everything, and "AB?" matches "AB" and "ABC" but not "ABCD".
#pragma once

#include <string>
#include <string_view>

#include "engine/dos/dos.h"
#include "engine/dos/dos_name.h"

namespace dos {

class Pattern {
 public:
  // Fails with invalid_name when the text is not a name DOS would take.
  static Result<Pattern> parse(std::string_view text);

  bool matches(const Name83& name) const;
  const std::string& padded() const { return padded_; }

 private:
  explicit Pattern(std::string padded) : padded_(std::move(padded)) {}
  std::string padded_;  // 11 characters
};

}  // namespace dos
