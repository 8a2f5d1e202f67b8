// A converter for the fuzz targets that convert printer art: a headless
// platform and the conversion's state, made once and reused between inputs
// as a batch worker reuses its own.
#pragma once

#include <memory>
#include <vector>

#include "converter/conversion_state.h"
#include "converter/render/shape_table.h"
#include "engine/backends/backend_factory.h"
#include "engine/platform/platform.h"

namespace fuzz {

struct Converter {
  Converter() {
    platform::Options options;
    options.display = platform::DisplayKind::headless;
    pf = std::make_unique<platform::Platform>(options, platform::make_headless_backend(),
                                              std::vector<platform::ScriptItem>{});
    st = std::make_unique<converter::ConversionState>(*pf);
    converter::render::build_shape_table();
  }
  std::unique_ptr<platform::Platform> pf;
  std::unique_ptr<converter::ConversionState> st;
};

}  // namespace fuzz
