// The programs' loadable modules: the parts that need a large library
// (SDL for the window, curses for the terminal, libpng and zlib for PNG
// files) are modules of their own, opened the first time a run needs one,
// so that a run that needs none of them loads none of those libraries.
#pragma once

#include <string>
#include <string_view>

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

// What a loader keeps of its module: the table of functions the module's
// entry point returned, or why there is none.
template <typename Table>
struct ModuleTable {
  const Table* table = nullptr;
  std::string failure;
};

// Opens `file_name` and hands its entry point `entry_name`, as an Entry, to
// `take`, which calls it and returns the table; null when the table is not
// of this build, with its own reason in `failure` or none, which makes it
// "`file_name` is not `kind` of this program", as a missing entry point is.
template <typename Table, typename Entry, typename Take>
ModuleTable<Table> open_module_table(const std::string& file_name, const char* entry_name,
                                     std::string_view kind, Take take) {
  ModuleTable<Table> module;
  const ProgramModule file = ProgramModule::open(file_name);
  if (!file.loaded()) {
    module.failure = file.failure();
    return module;
  }
  const auto entry = reinterpret_cast<Entry>(file.symbol(entry_name));
  if (entry) module.table = take(entry, module.failure);
  if (!module.table && module.failure.empty())
    module.failure = file_name + " is not " + std::string(kind) + " of this program";
  return module;
}

}  // namespace host
