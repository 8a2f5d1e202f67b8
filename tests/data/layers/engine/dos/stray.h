// A header no source includes, climbing into the display engine by a
// relative path: it builds, and only the layer check sees it.
#pragma once

#include "../display/kernels.h"
