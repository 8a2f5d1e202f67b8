// The viewer luxo.
#include "engine/platform/platform.h"

int main(int argc, char** argv) {
  platform::ProgramInfo info{"luxo", "2.1", "views 576 x 720 picture files", "", {}, {}};
  auto pf = platform::launch(argc, argv, info);
  pf->end_program(0);
}
