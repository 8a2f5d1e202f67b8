// Placeholder until the host-folder drives are in: one drive C: that has
// nothing in it.
#include "engine/dos/dos.h"

#include "engine/platform/video.h"

namespace dos {

std::string_view to_string(Error error) {
  switch (error) {
    case Error::file_not_found: return "file not found";
    case Error::path_not_found: return "path not found";
    case Error::access_denied: return "access denied";
    case Error::file_exists: return "file exists";
    case Error::invalid_name: return "invalid name";
    case Error::invalid_drive: return "invalid drive";
    case Error::invalid_handle: return "invalid handle";
    case Error::no_match: return "no match";
    case Error::read_fault: return "read fault";
    case Error::write_fault: return "write fault";
    case Error::end_of_file: return "end of file";
  }
  return "error";
}

struct Dos::State {
  int drive = 2;
};

Dos::Dos(const std::vector<platform::Mount>&) : state_(std::make_unique<State>()) {}
Dos::~Dos() = default;
int Dos::current_drive() const { return state_->drive; }
void Dos::select_drive(int) {}
bool Dos::drive_exists(int drive) const { return drive == 2; }
Result<std::string> Dos::current_directory(int) const { return std::string(); }
Result<void> Dos::change_directory(std::string_view) { return util::fail(Error::path_not_found); }
Result<Handle> Dos::open_read(std::string_view) { return util::fail(Error::file_not_found); }
Result<Handle> Dos::create_new(std::string_view) { return util::fail(Error::access_denied); }
Result<uint32_t> Dos::length(Handle) { return util::fail(Error::invalid_handle); }
Result<std::size_t> Dos::read(Handle, std::span<uint8_t>) { return util::fail(Error::invalid_handle); }
Result<std::string> Dos::read_line(Handle) { return util::fail(Error::invalid_handle); }
Result<void> Dos::write(Handle, std::span<const uint8_t>) { return util::fail(Error::invalid_handle); }
Result<void> Dos::close(Handle) { return util::fail(Error::invalid_handle); }
Result<void> Dos::remove(std::string_view) { return util::fail(Error::file_not_found); }
Result<void> Dos::list(std::string_view, platform::Video&) { return util::fail(Error::no_match); }
uint64_t Dos::free_bytes() const { return 0; }

}  // namespace dos
