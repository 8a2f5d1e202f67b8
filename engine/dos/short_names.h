// The 8.3 names under which the programs see host files. A host name that
// is already a valid 8.3 name (in any case) shows as itself, upper-cased;
// any other, and the second of two host names that differ only in case,
// gets a made-up name of its first characters, "~" and a number
// ("LONGFI~1.TXT"). A name once given stays with its host file for the run.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dos/dos_name.h"

namespace dos {

struct DirEntry {
  std::string host_name;
  std::string dos_name;  // 8.3 form, upper case
  bool is_dir = false;
};

// The upper-cased host name when it is a valid 8.3 name as it stands.
std::optional<std::string> exact_short_name(std::string_view host_name);

// The made-up name number n (from 1) of a host name: the name part cut so
// that "~n" fits in 8 characters, and the first 3 characters of the last
// extension; characters DOS does not allow become "_", blanks and extra
// dots are dropped.
std::string generated_short_name(std::string_view host_name, int n);

class ShortNameCache {
 public:
  // The files and folders of a host folder under their DOS names, in host
  // name order; empty when the folder cannot be read.
  std::optional<std::vector<DirEntry>> entries(const std::string& host_dir);

  // The entry of a host folder that has a DOS name.
  std::optional<DirEntry> find(const std::string& host_dir, std::string_view dos_name);

 private:
  // Host folder -> host name -> DOS name.
  std::map<std::string, std::map<std::string, std::string>> folders_;
};

}  // namespace dos
