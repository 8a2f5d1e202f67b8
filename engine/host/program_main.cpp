#include "engine/host/program_main.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "engine/host/host_files.h"

namespace host {

namespace {

// A standard stream closed when the program starts (`2>&-`) leaves its
// number free, and the next file opened gets it: messages or a picture
// meant for the stream would then go into an input or an output file. Each
// closed one is held by /dev/null opened the other way round, so that the
// stream still fails as a closed one does ("bad file descriptor").
void hold_closed_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY));
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

}  // namespace

int run_program(const std::string& name, int (*body)(int, char**), int argc, char** argv) {
  hold_closed_standard_streams();
  try {
    return body(argc, argv);
  } catch (const std::bad_alloc&) {
    print_error(name + ": out of memory");
    return 1;
  }
}

}  // namespace host
