// The start-up banner.
#pragma once

#include <string>
#include <vector>

namespace viewer {

inline constexpr std::size_t k_banner_width = 49;

// The banner's lines, every one but the last padded to 49 characters.
const std::vector<std::string>& banner_lines();

}  // namespace viewer
