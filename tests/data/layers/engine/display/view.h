// The display engine reaching up into the platform.
#pragma once

#include <cstdint>

#include "engine/platform/video.h"
#include "engine/util/result.h"
