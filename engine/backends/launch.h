// Start-up shared by both programs: the platform on the backend that the
// command line asks for.
#pragma once

#include <memory>

#include "engine/platform/platform.h"

namespace platform {

// Parses the command line, handles --help, --version and bad options (exit
// status 0 or 2 after a message), picks and starts the backend, mounts the
// drives and returns the platform; never returns null.
std::unique_ptr<Platform> launch(int argc, char** argv, const ProgramInfo& info);

}  // namespace platform
