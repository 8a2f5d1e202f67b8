// The engine's two key tables (character commands and extended keys) and
// the dispatch of one command call.
#pragma once

#include <cstdint>

#include "engine/display/context.h"

namespace engine {

// Carries out the key in the control block and draws the view; returns the
// status: 0 done, 1 the key is not a command (nothing changed or drawn).
// A call that finds no loaded picture in the buffers is answered like an
// unknown key.
uint8_t run_command(Context& context);

}  // namespace engine
