#include "engine/dos/short_names.h"

#include <set>

#include "engine/host/host_io.h"

namespace dos {
namespace {

constexpr int k_max_number = 999999;  // "~999999" leaves one character of name

std::string clean_part(std::string_view part) {
  std::string out;
  for (const char c : part) {
    const auto ch = static_cast<unsigned char>(c);
    if (ch >= 'a' && ch <= 'z') {
      out += static_cast<char>(ch - 'a' + 'A');
    } else if (is_name_char(ch)) {
      out += c;
    } else if (ch == ' ' || ch == '.' || (ch >= 0x80 && ch < 0xC0)) {
      // Blanks and dots are dropped, as are UTF-8 continuation bytes: a
      // character of several bytes becomes one "_".
    } else {
      out += '_';
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> exact_short_name(std::string_view host_name) {
  auto name = parse_name(host_name, Wildcards::refuse);
  if (!name || name->base == "." || name->base == "..") return std::nullopt;
  std::string text = name->text();
  // The name must survive unchanged but for case: no cut, no trailing dot.
  if (text.size() != host_name.size()) return std::nullopt;
  return text;
}

std::string generated_short_name(std::string_view host_name, int n) {
  const std::size_t dot = host_name.rfind('.');
  const bool has_ext = dot != std::string_view::npos && dot > 0;
  std::string base = clean_part(has_ext ? host_name.substr(0, dot) : host_name);
  std::string ext = has_ext ? clean_part(host_name.substr(dot + 1)) : std::string();
  if (base.empty()) base = "_";
  const std::string suffix = "~" + std::to_string(n);
  base = base.substr(0, k_base_chars - suffix.size()) + suffix;
  ext = ext.substr(0, k_ext_chars);
  return ext.empty() ? base : base + "." + ext;
}

std::optional<std::vector<DirEntry>> ShortNameCache::entries(const std::string& host_dir) {
  auto found = host::read_dir(host_dir);
  if (!found) return std::nullopt;
  const std::map<std::string, std::string>& known = folders_[host_dir];
  std::map<std::string, std::string> names;
  std::set<std::string> used;
  // Names given before keep their files; then exact names, so that a
  // made-up name never takes a name a host file has; then made-up names.
  for (const host::HostEntry& e : *found) {
    if (auto it = known.find(e.name); it != known.end()) {
      names[e.name] = it->second;
      used.insert(it->second);
    }
  }
  for (const host::HostEntry& e : *found) {
    if (names.count(e.name)) continue;
    auto exact = exact_short_name(e.name);
    if (exact && used.insert(*exact).second) names[e.name] = *exact;
  }
  for (const host::HostEntry& e : *found) {
    if (names.count(e.name)) continue;
    for (int n = 1; n <= k_max_number; ++n) {
      std::string made = generated_short_name(e.name, n);
      if (used.insert(made).second) {
        names[e.name] = std::move(made);
        break;
      }
    }
  }
  std::vector<DirEntry> out;
  for (const host::HostEntry& e : *found) {
    if (auto it = names.find(e.name); it != names.end())
      out.push_back({e.name, it->second, e.is_dir});
  }
  folders_[host_dir] = std::move(names);
  return out;
}

std::optional<DirEntry> ShortNameCache::find(const std::string& host_dir,
                                             std::string_view dos_name) {
  auto all = entries(host_dir);
  if (!all) return std::nullopt;
  for (DirEntry& e : *all) {
    if (e.dos_name == dos_name) return std::move(e);
  }
  return std::nullopt;
}

}  // namespace dos
