// What the program and a display module (the window, the terminal) must
// agree on. A module carries its own copy of the engine code it uses, and
// program and module hand each other Options, Video and Keyboard objects,
// so both must come from the same build. A module whose classes have other
// sizes (left over from another build) is refused instead of misread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/backend.h"
#include "engine/platform/keyboard.h"
#include "engine/platform/options.h"
#include "engine/platform/video.h"

namespace platform {

inline constexpr std::uint64_t k_backend_module_layout =
    (std::uint64_t{sizeof(Options)} << 48) ^ (std::uint64_t{sizeof(Video)} << 24) ^
    (std::uint64_t{sizeof(Keyboard)} << 8) ^ std::uint64_t{sizeof(std::string)};

// A module's way of starting its backend: true with *backend set, else
// false with a one-line reason in *failure. `layout` is the caller's
// k_backend_module_layout.
using MakeBackendEntry = bool (*)(std::uint64_t layout, const Options* options,
                                  std::unique_ptr<Backend>* backend, std::string* failure);

}  // namespace platform
