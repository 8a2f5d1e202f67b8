/*
 * Helpers for tests that compare what a Dos sees with what is on the host. Most work on host files
 * directly, while dos_text reads through the Dos, whose drive C is the rig's own directory.
 */
#include "dos_rig.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace dos::testing {

void put_file(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string host_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> host_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  // Directory iteration has no specified order, so sorting lets tests compare against a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

Result<std::string> dos_text(Dos& dos, std::string_view path) {
  auto handle = dos.open_read(path);
  if (!handle) return util::fail(handle.error());
  std::string text;
  uint8_t block[64];
  while (true) {
    auto got = dos.read(*handle, block);
    if (!got) return util::fail(got.error());
    // A read of zero bytes marks the end; shorter blocks are just appended.
    if (*got == 0) break;
    text.append(block, block + *got);
  }
  dos.close_after_reading(*handle);
  return text;
}

// dir must be declared before dos, because its path is read here.
DosRig::DosRig() : dos(std::make_unique<Dos>(std::vector<dos::Mount>{{'C', dir.str()}})) {}

}  // namespace dos::testing
