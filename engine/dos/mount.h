// A drive as the command line names it: a letter and the host folder that
// becomes that drive. A read-only drive lets files be read and listed but
// none be made or removed (the drive of the programs' own files).
#pragma once

#include <string>

namespace dos {

struct Mount {
  char letter = 'C';
  std::string host_path;
  bool read_only = false;
};

}  // namespace dos
