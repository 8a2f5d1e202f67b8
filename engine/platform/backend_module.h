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

// The module's side of an entry point: checks the caller's layout and hands
// over the backend that `start` makes, or its reason. `display` names the
// display in messages ("window", "terminal").
template <typename Start>
bool hand_over_backend(std::uint64_t layout, const char* display, Start start,
                       const Options* options, std::unique_ptr<Backend>* backend,
                       std::string* failure) {
  if (layout != k_backend_module_layout) {
    *failure = std::string("the ") + display +
               " display cannot start (its module belongs to another build)";
    return false;
  }
  BackendResult started = start(*options);
  if (!started) {
    *failure = started.error();
    return false;
  }
  *backend = std::move(started.value());
  return true;
}

// The program's side: starts the backend through the module's entry point,
// or says why the display cannot start (`module_failure`: why there is no
// entry point, when there is none).
inline BackendResult start_module_backend(MakeBackendEntry entry, const std::string& module_failure,
                                          const char* display, const Options& options) {
  if (!entry)
    return util::fail(std::string("the ") + display + " display cannot start (" + module_failure +
                      ")");
  std::unique_ptr<Backend> backend;
  std::string failure;
  if (!entry(k_backend_module_layout, &options, &backend, &failure)) return util::fail(failure);
  return BackendResult(std::move(backend));
}

}  // namespace platform
