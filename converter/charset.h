// The character set a printer-art file is read in. By default every byte is
// one character of seven bits (the high bit folded away, as line printers
// did); a file from a modern tool can instead be read as UTF-8 or as code
// page 437, whose characters are then drawn by their own shapes.
#pragma once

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
// in UTF-8 every byte that does not start a whole valid character is one
// U+FFFD; in code page 437 the bytes below 128 are themselves (the control
// codes keep their own shapes) and the others the characters the PC shows.
// A byte order mark (U+FEFF) is no character and is left out.
std::u32string decode_text(std::string_view bytes, Charset charset);

// Expands the tabs (U+0009) of decoded text to blanks, tab stops every 8
// columns, a column a code point.
void expand_tabs(std::u32string& text);

}  // namespace converter
