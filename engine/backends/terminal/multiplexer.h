// Terminal multiplexers (tmux, screen) between the program and the
// terminal: which one the environment tells of, and how bytes meant for
// the terminal outside tmux pass through it. tmux takes a kitty graphics
// query (an APC) as the pane's title and keeps Sixel images for itself
// (or drops them); with its option allow-passthrough on, it hands the body
// of "ESC P tmux; ... ESC \" (each ESC in it doubled) on to the terminal it
// runs in, and that terminal's answers come back to the pane. screen has
// no such way for images. Pure: the environment comes from the caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::terminal {

enum class Multiplexer { none, tmux, screen };

// The multiplexer the program runs in, from the values (null when unset)
// of TMUX, STY and TERM: tmux sets TMUX, screen sets STY, and over a
// remote login only TERM (tmux*, screen*) tells.
Multiplexer multiplexer_from(const char* tmux, const char* sty, const char* term);

// `bytes` wrapped for tmux to pass on to the terminal outside it.
std::string tmux_passthrough(std::string_view bytes);

// The bytes a tmux passthrough sequence at the start of `wrapped` carries,
// or none when it does not start with a whole one.
std::optional<std::string> tmux_unwrap(std::string_view wrapped);

}  // namespace platform::terminal
