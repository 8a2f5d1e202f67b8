/*
 * Converts between typed text and 8.3 names. parse_name splits a component at its first dot and
 * sends each half through read_part, which upper-cases, checks and shortens it. split_name makes
 * the same split without checks, for names already in that form. Name83 gives the text back,
 * compact or padded with blanks. No state is kept, so calls may come in any order.
 */
#include "engine/dos/dos_name.h"

#include <cstring>

namespace dos {
namespace {

bool is_wildcard(unsigned char ch) {
  return ch == '*' || ch == '?';
}

unsigned char upper(unsigned char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<unsigned char>(ch - 'a' + 'A') : ch;
}

// Upper-cases and checks one part; cuts it to width characters.
Result<std::string> read_part(std::string_view part, std::size_t width, Wildcards wildcards) {
  std::string out;
  for (const char c : part) {
    const unsigned char ch = upper(static_cast<unsigned char>(c));
    const bool allowed = is_name_char(ch) || (wildcards == Wildcards::allow && is_wildcard(ch));
    if (!allowed) return util::fail(Error::invalid_name);
    // Characters past the width are still checked before they are dropped: "LONGFILENAME" gives
    // "LONGFILE", but "LONGFILE*" fails where wildcards are refused.
    if (out.size() < width) out += static_cast<char>(ch);
  }
  return out;
}

}  // namespace

bool is_name_char(unsigned char ch) {
  if (ch >= 'A' && ch <= 'Z') return true;
  if (ch >= 'a' && ch <= 'z') return true;
  if (ch >= '0' && ch <= '9') return true;
  // strchr also finds the string's ending zero byte, so zero has to be ruled out first.
  return ch != 0 && std::strchr("!#$%&'()-@^_`{}~", ch) != nullptr;
}

std::string Name83::text() const {
  return ext.empty() ? base : base + "." + ext;
}

std::string Name83::padded() const {
  std::string out = base;
  out.resize(k_base_chars, ' ');
  std::string e = ext;
  e.resize(k_ext_chars, ' ');
  return out + e;
}

Result<Name83> parse_name(std::string_view component, Wildcards wildcards) {
  if (component == "." || component == "..") return Name83{std::string(component), ""};
  const std::size_t dot = component.find('.');
  const std::string_view base = component.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
  // "README." passes with an empty extension, while ".TXT" and "A.B.C" fail here.
  if (base.empty() || ext.find('.') != std::string_view::npos)
    return util::fail(Error::invalid_name);
  auto b = read_part(base, k_base_chars, wildcards);
  if (!b) return util::fail(b.error());
  auto e = read_part(ext, k_ext_chars, wildcards);
  if (!e) return util::fail(e.error());
  return Name83{*b, *e};
}

Name83 split_name(std::string_view text) {
  if (text == "." || text == "..") return Name83{std::string(text), ""};
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return Name83{std::string(text), ""};
  return Name83{std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
}

}  // namespace dos
