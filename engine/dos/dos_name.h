// DOS file names: the 8.3 form (a name part of up to 8 characters and an
// extension of up to 3), the characters DOS allows in them, and the fixed
// 11-character form in which DOS compares names with patterns.
#pragma once

#include <string>
#include <string_view>

#include "engine/dos/dos.h"

namespace dos {

inline constexpr std::size_t k_base_chars = 8;
inline constexpr std::size_t k_ext_chars = 3;

// True for a character DOS takes in a name or extension part: letters,
// digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~. Bytes of 128 and above are
// refused because they have no agreed host spelling.
bool is_name_char(unsigned char ch);

struct Name83 {
  std::string base;  // "." and ".." for the directory's own entries
  std::string ext;

  // "BASE.EXT", or "BASE" without an extension.
  std::string text() const;
  // The name padded with blanks to 8 characters and the extension to 3.
  std::string padded() const;
};

enum class Wildcards { refuse, allow };

// Reads one path component as DOS reads it: upper-cased, the name part cut
// to 8 characters and the extension to 3. "." and ".." are taken as they
// are. Fails with invalid_name for an empty name part, a second ".", a
// character DOS does not allow, or a wildcard where none is allowed.
Result<Name83> parse_name(std::string_view component, Wildcards wildcards);

// Splits a name already in 8.3 form ("PIC.MAC", "README", "..").
Name83 split_name(std::string_view text);

}  // namespace dos
