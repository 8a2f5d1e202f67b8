#include "engine/dos/wildcard.h"

namespace dos {
namespace {

// Kept as DOS has it: whatever follows "*" in a part is ignored ("*A.MAC"
// is "*.MAC").
std::string expand_part(const std::string& part, std::size_t width) {
  std::string out;
  for (const char ch : part) {
    if (ch == '*') break;
    out += ch;
  }
  out.resize(width, part.find('*') != std::string::npos ? '?' : ' ');
  return out;
}

}  // namespace

Result<Pattern> Pattern::parse(std::string_view text) {
  auto name = parse_name(text, Wildcards::allow);
  if (!name) return util::fail(name.error());
  return Pattern(expand_part(name->base, k_base_chars) + expand_part(name->ext, k_ext_chars));
}

bool Pattern::matches(const Name83& name) const {
  const std::string padded = name.padded();
  for (std::size_t i = 0; i < padded_.size(); ++i) {
    if (padded_[i] != '?' && padded_[i] != padded[i]) return false;
  }
  return true;
}

}  // namespace dos
