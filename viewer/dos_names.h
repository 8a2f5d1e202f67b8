// DOS cuts every name of a path to eight characters and a three-character
// extension. A typed name that long would silently become another file's
// name, so the viewer refuses such lines before DOS sees them.
#pragma once

#include <string_view>

namespace viewer {

inline constexpr std::size_t k_name_chars = 8;
inline constexpr std::size_t k_extension_chars = 3;

// True when no name of the path (after an optional drive and ":") is
// longer than DOS keeps; what DOS makes of the characters is left to it.
bool names_fit(std::string_view path);

}  // namespace viewer
