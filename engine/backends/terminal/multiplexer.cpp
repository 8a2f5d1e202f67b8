/*
 * Picks the multiplexer from three environment values, and wraps bytes for tmux by doubling each
 * ESC between a start and an end mark. tmux_unwrap undoes what tmux_passthrough does, and no state
 * is kept between calls.
 */
#include "engine/backends/terminal/multiplexer.h"

namespace platform::terminal {
namespace {

constexpr char k_esc = '\x1b';
constexpr std::string_view k_tmux_start = "\x1bPtmux;";
constexpr std::string_view k_end = "\x1b\\";

bool starts_with(const char* value, std::string_view prefix) {
  return value != nullptr && std::string_view(value).starts_with(prefix);
}

bool set(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

Multiplexer multiplexer_from(const char* tmux, const char* sty, const char* term) {
  // An empty value counts as unset. TMUX is tested before STY, so with both set the answer is
  // tmux.
  if (set(tmux)) return Multiplexer::tmux;
  if (set(sty)) return Multiplexer::screen;
  if (starts_with(term, "tmux")) return Multiplexer::tmux;
  // tmux's default TERM is screen's too: without TMUX it is taken as
  // screen, which asks nothing and shows cells.
  if (starts_with(term, "screen")) return Multiplexer::screen;
  return Multiplexer::none;
}

std::string tmux_passthrough(std::string_view bytes) {
  std::string out(k_tmux_start);
  out.reserve(bytes.size() + bytes.size() / 8 + 16);
  for (const char ch : bytes) {
    if (ch == k_esc) out += k_esc;
    out += ch;
  }
  out += k_end;
  return out;
}

std::optional<std::string> tmux_unwrap(std::string_view wrapped) {
  if (!wrapped.starts_with(k_tmux_start)) return std::nullopt;
  std::string out;
  for (std::size_t i = k_tmux_start.size(); i < wrapped.size(); ++i) {
    // An ESC counts only together with the byte after it: a second ESC stands for one carried ESC,
    // a backslash ends the sequence, and anything else makes it invalid.
    if (wrapped[i] != k_esc) {
      out += wrapped[i];
    } else if (i + 1 < wrapped.size() && wrapped[i + 1] == k_esc) {
      out += k_esc;
      ++i;
    } else if (i + 1 < wrapped.size() && wrapped[i + 1] == '\\') {
      return out;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace platform::terminal
