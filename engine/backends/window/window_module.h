// The window backend is a loadable module of its own, the only part of the
// programs that links SDL. The engine opens it when a window is wanted and
// reaches it through the two C entry points declared here; this header sees
// no SDL, so the engine never does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/backend_module.h"

namespace platform::sdl {

// The names under which the loader looks the entry points up. The number
// changes whenever their meaning does, or the Backend interface that the
// module hands back gains a function.
inline constexpr char k_make_backend_entry[] = "luxo_window_make_backend_v2";
inline constexpr char k_display_present_entry[] = "luxo_window_display_present_v2";

}  // namespace platform::sdl

extern "C" {

// Starts the window: true with *backend set, else false with a one-line
// reason in *failure. `layout` is the caller's
// k_backend_module_layout.
bool luxo_window_make_backend_v2(std::uint64_t layout, const platform::Options* options,
                                 std::unique_ptr<platform::Backend>* backend, std::string* failure);

// Whether a graphical display a person looks at is there.
bool luxo_window_display_present_v2();

}  // extern "C"
