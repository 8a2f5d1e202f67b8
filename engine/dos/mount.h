// A drive as the command line names it: a letter and the host folder that
// becomes that drive.
#pragma once

#include <string>

namespace dos {

struct Mount {
  char letter = 'C';
  std::string host_path;
};

}  // namespace dos
