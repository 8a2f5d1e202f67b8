// The character set a printer-art file is read in. By default every byte is
// one character of seven bits (the high bit folded away, as line printers
// did); a file from a modern tool can instead be read as UTF-8 or as code
// page 437, whose characters are then drawn by their own shapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace converter {

enum class Charset { bytes, utf8, cp437 };

// "bytes", "utf-8", "cp437".
std::string_view to_string(Charset charset);

// The charset a --charset value or a /CHARSET= switch names: "utf-8",
// "utf8" or "cp437" in any case; nothing for any other text.
std::optional<Charset> charset_named(std::string_view name);

// The code points of a segment's bytes in the given charset (not bytes):
// in UTF-8 (read strictly: no overlong forms, surrogates or code points
// above U+10FFFF) each maximal ill-formed subpart is one U+FFFD; in code
// page 437 the bytes below 128 are themselves (the control codes keep their
// own shapes) and the others the characters the PC shows. A byte order mark
// (U+FEFF) is no character and is left out.
std::u32string decode_text(std::string_view bytes, Charset charset);

// The columns the bytes of a segment take in the given charset (not bytes),
// tabs expanded, and how many of its characters are drawn as "?" (those
// without a shape of their own or an ASCII form, and in UTF-8 each
// ill-formed subpart): what decode_text and expand_tabs give, counted
// without decoding into memory.
struct TextCount {
  uint64_t columns = 0;
  uint64_t unknown = 0;
};
TextCount count_text(std::string_view bytes, Charset charset);

// The decoded text of a segment as far as `columns` columns and one more
// (the neighbour that decides the slant of the last), tabs expanded; the
// whole text when it is shorter. `complete` tells which.
std::u32string decode_columns(std::string_view bytes, Charset charset, std::size_t columns,
                              bool& complete);

// Expands the tabs (U+0009) of decoded text to blanks, tab stops every 8
// columns, a column a code point.
void expand_tabs(std::u32string& text);

}  // namespace converter
