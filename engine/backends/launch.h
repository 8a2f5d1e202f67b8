// Start-up shared by both programs: the platform on the backend that the
// command line asks for.
#pragma once

#include <memory>

#include "engine/platform/platform.h"
#include "engine/util/result.h"

namespace platform {

// The platform (never null), or the status the program ends with at once.
using Launch = util::Result<std::unique_ptr<Platform>, int>;

// Parses the command line, handles --help, --version and bad options (the
// status is then 0, or 1 or 2 after a one-line message), picks and starts
// the backend, mounts the drives and returns the platform.
Launch launch(int argc, char** argv, const ProgramInfo& info);

}  // namespace platform
