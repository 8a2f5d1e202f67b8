// The terminal backend is a loadable module of its own, the only part of
// the programs that links curses: batch, headless and window runs never
// load the curses and terminfo libraries. The engine opens it when the
// terminal display is wanted and reaches it through the C entry point
// declared here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/backend_module.h"

namespace platform::terminal {

// The name under which the loader looks the entry point up. The number
// changes whenever its meaning does, or the Backend interface that the
// module hands back gains a function.
inline constexpr char k_make_backend_entry[] = "luxo_terminal_make_backend_v1";

}  // namespace platform::terminal

extern "C" {

// Starts the terminal display: true with *backend set, else false with a
// one-line reason in *failure. `layout` is the caller's
// k_backend_module_layout.
bool luxo_terminal_make_backend_v1(std::uint64_t layout, const platform::Options* options,
                                   std::unique_ptr<platform::Backend>* backend,
                                   std::string* failure);

}  // extern "C"
