// The programs' loadable modules: the parts that need a large library
// (SDL for the window, curses for the terminal, libpng and zlib for PNG
// files) are modules of their own, opened the first time a run needs one,
// so that a run that needs none of them loads none of those libraries.
#pragma once

#include <string>

namespace host {

// A module found in the module folders (install_paths.h) and opened with
// all its symbols resolved and kept to itself. It is never closed: code and
// objects from it live until the program ends.
class ProgramModule {
 public:
  // Opens `file_name`; on failure, failure() says why in a few words.
  static ProgramModule open(const std::string& file_name);

  bool loaded() const { return handle_ != nullptr; }
  const std::string& failure() const { return failure_; }
  // The address of an exported symbol, or nullptr.
  void* symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
  std::string failure_;
};

}  // namespace host
