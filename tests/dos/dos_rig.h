// Helpers for the DOS tests: a fresh host folder mounted as C:, and small
// ways to make and read host files and to read DOS files whole.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dos/dos.h"
#include "support/process.h"

namespace dos::testing {

namespace fs = std::filesystem;

void put_file(const fs::path& path, std::string_view text);
std::string host_text(const fs::path& path);
// Every name in a host folder, hidden ones too, sorted.
std::vector<std::string> host_names(const fs::path& dir);

// The whole content of a DOS file, or the error of opening it.
Result<std::string> dos_text(Dos& dos, std::string_view path);

// A host folder mounted as C:.
struct DosRig {
  DosRig();
  fs::path path(std::string_view relative) const { return dir.path() / relative; }

  test_support::TempDir dir;
  std::unique_ptr<Dos> dos;
};

}  // namespace dos::testing
