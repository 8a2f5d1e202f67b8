// The converter vorn.
#include "engine/platform/platform.h"

int main(int argc, char** argv) {
  platform::ProgramInfo info{"vorn", "1.00", "converts printer art into picture files", "", {}, {}};
  auto pf = platform::launch(argc, argv, info);
  pf->end_program(0);
}
