/*
 * Builds the conversion state around a platform it only refers to, and names the option values.
 */
#include "converter/conversion_state.h"

#include "converter/art_stream.h"

namespace converter {

ConversionState::ConversionState(platform::Platform& pf) : platform(pf) {}

// Defined here because the header only declares ArtStream, which the reader's unique_ptr must see
// complete to delete.
ConversionState::~ConversionState() = default;

std::string_view to_string(Optn optn) {
  switch (optn) {
    case Optn::menu:
      return "menu";
    case Optn::preview:
      return "preview";
    case Optn::conversion:
      return "conversion";
    case Optn::view:
      return "view";
  }
  return "unknown";
}

std::string_view to_string(Sizing sizing) {
  return sizing == Sizing::squeezed ? "squeezed" : "normal";
}

}  // namespace converter
