/*
 * Binds the platform at construction; destruction is the default member-by-member one.
 */
#include "converter/state.h"

#include "converter/art_stream.h"

namespace converter {

State::State(platform::Platform& pf) : platform(pf) {}

State::~State() = default;

}  // namespace converter
