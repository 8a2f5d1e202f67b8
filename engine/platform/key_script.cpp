#include "engine/platform/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/platform/cp437.h"

namespace platform {
namespace {

using ParseResult = util::Result<std::vector<ScriptItem>, std::string>;

bool starts_with_ignoring_case(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// Appends the keys for the characters of text; false when one of them has no
// code page 437 form.
bool append_text(std::string_view text, std::vector<ScriptItem>& items) {
  while (!text.empty()) {
    char32_t c = 0;
    const std::size_t n = decode_utf8(text, c);
    if (n == 0) return false;
    uint8_t ch = 0;
    if (c < 0x80) {
      ch = static_cast<uint8_t>(c);
    } else if (!unicode_to_cp437(c, ch)) {
      return false;
    }
    // Built in place: GCC 12 warns, wrongly, of an uninitialised string when
    // a Key is pushed into the vector of variants.
    items.emplace_back(std::in_place_type<Key>, character_key(ch));
    text.remove_prefix(n);
  }
  return true;
}

// A Delay longer than this would keep a program busy for minutes, or for
// ever; the longest in use keeps a program waiting for a few seconds.
constexpr uint64_t k_max_delay_steps = 100'000'000;

// The token as an error shows it: control bytes and bytes above 127 as \xHH,
// cut to about 40 characters, so that the message stays one plain line.
std::string shown_token(std::string_view token) {
  constexpr std::size_t k_shown_chars = 40;
  std::string shown;
  for (const char c : token) {
    if (shown.size() >= k_shown_chars) return shown + "...";
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      constexpr char k_hex[] = "0123456789abcdef";
      shown += "\\x";
      shown += k_hex[byte >> 4];
      shown += k_hex[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string token_error(std::size_t position, std::string_view token, std::string_view why) {
  return "key script: token " + std::to_string(position) + " \"" + shown_token(token) + "\" " +
         std::string(why);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && starts_with_ignoring_case(a, b);
}

// Why the name of a Snap:NAME token cannot be used, or empty when it can.
// Names are compared ignoring case, as a folder may not tell them apart; a
// name of digits alone could be a numbered snapshot's.
std::string snap_name_problem(std::string_view name, const std::vector<std::string>& taken) {
  const auto name_char = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  };
  if (name.empty() || name.size() > k_max_snapshot_name ||
      !std::all_of(name.begin(), name.end(), name_char))
    return "needs a name of 1 to " + std::to_string(k_max_snapshot_name) +
           " letters, digits, '-' and '_'";
  if (std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return "has a name of digits only, which numbered snapshots use";
  if (equal_ignoring_case(name, "final")) return "uses the name of the final snapshot";
  for (const std::string& other : taken) {
    if (equal_ignoring_case(name, other)) return "repeats the snapshot name " + other;
  }
  return {};
}

}  // namespace

util::Result<std::vector<ScriptItem>, std::string> parse_key_script(std::string_view script) {
  std::vector<ScriptItem> items;
  std::vector<std::string> snap_names;
  std::size_t i = 0;
  std::size_t position = 0;
  while (true) {
    while (i < script.size() && std::isspace(static_cast<unsigned char>(script[i]))) ++i;
    if (i >= script.size()) break;
    ++position;
    if (script[i] == '"' && i + 1 < script.size()) {
      // Quoted text: every character typed, with \" and \\ as escapes.
      std::string text;
      std::size_t j = i + 1;
      bool closed = false;
      for (; j < script.size(); ++j) {
        if (script[j] == '\\' && j + 1 < script.size() &&
            (script[j + 1] == '"' || script[j + 1] == '\\')) {
          text += script[++j];
        } else if (script[j] == '"') {
          closed = true;
          break;
        } else {
          text += script[j];
        }
      }
      if (!closed)
        return util::fail(token_error(position, script.substr(i), "has no closing quote"));
      if (!append_text(text, items))
        return util::fail(token_error(position, text, "holds a character that cannot be typed"));
      i = j + 1;
      continue;
    }
    std::size_t j = i;
    while (j < script.size() && !std::isspace(static_cast<unsigned char>(script[j]))) ++j;
    const std::string_view token = script.substr(i, j - i);
    i = j;
    if (auto key = key_from_name(token)) {
      items.emplace_back(std::in_place_type<Key>, *key);
    } else if (starts_with_ignoring_case(token, "snap") && token.size() == 4) {
      items.emplace_back(std::in_place_type<SnapItem>);
    } else if (starts_with_ignoring_case(token, "snap:")) {
      const std::string_view name = token.substr(5);
      if (const std::string problem = snap_name_problem(name, snap_names); !problem.empty())
        return util::fail(token_error(position, token, problem));
      snap_names.emplace_back(name);
      items.emplace_back(std::in_place_type<SnapItem>, SnapItem{std::string(name)});
    } else if (starts_with_ignoring_case(token, "delay:")) {
      const std::string_view digits = token.substr(6);
      uint64_t steps = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), steps);
      const bool whole = !digits.empty() && end == digits.data() + digits.size();
      if (!whole || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return util::fail(token_error(position, token, "needs a whole number of steps"));
      if (ec == std::errc::result_out_of_range || steps > k_max_delay_steps)
        return util::fail(
            token_error(position, token,
                        "is too long (at most " + std::to_string(k_max_delay_steps) + " steps)"));
      items.emplace_back(std::in_place_type<DelayItem>, DelayItem{steps});
    } else {
      char32_t c = 0;
      if (decode_utf8(token, c) == token.size() && append_text(token, items)) continue;
      return util::fail(token_error(position, token, "is not a key"));
    }
  }
  return items;
}

}  // namespace platform
