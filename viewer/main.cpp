// The viewer luxo.
#include <memory>

#include "engine/platform/platform.h"
#include "viewer/state.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
  const platform::ProgramInfo info{"luxo", "2.1", "views 576 x 720 picture files", "", {}, {}};
  auto pf = platform::launch(argc, argv, info);
  auto state = std::make_unique<viewer::State>(*pf);
  viewer::run_viewer(*state);
}
