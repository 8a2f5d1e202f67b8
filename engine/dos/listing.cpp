/*
 * Prints a directory listing in columns. write_listing resolves the pattern's drive and folder,
 * reads the folder's entries, and lets matching_entries filter and sort them before each is
 * printed as a cell of fixed width. A heading comes before the cells and the free space after
 * them.
 */
#include "engine/dos/listing.h"

#include <algorithm>
#include <vector>

#include "engine/dos/wildcard.h"
#include "engine/host/host_io.h"

namespace dos {
namespace {

struct Match {
  Name83 name;
  bool is_dir = false;
};

bool is_dot_entry(const Match& m) {
  return m.name.base == "." || m.name.base == "..";
}

// "." and ".." first, as DOS finds them, then by name and extension.
bool listed_before(const Match& a, const Match& b) {
  // Two equal dot entries compare false both ways, as std::sort requires. Between the two, length
  // decides: "." has one character and ".." two.
  if (is_dot_entry(a) || is_dot_entry(b)) {
    if (!is_dot_entry(b)) return true;
    if (!is_dot_entry(a)) return false;
    return a.name.base.size() < b.name.base.size();
  }
  // The blank sorts before every character allowed in a name, so the padded form puts "A.ZZZ"
  // ahead of "AB.AAA".
  return a.name.padded() < b.name.padded();
}

std::vector<Match> matching_entries(const std::vector<DirEntry>& entries, const Pattern& pattern,
                                    bool subdirectory) {
  std::vector<Match> all;
  // A subdirectory has the entries "." and ".." as on a DOS disk; the root
  // has none.
  if (subdirectory) {
    all.push_back({Name83{".", ""}, true});
    all.push_back({Name83{"..", ""}, true});
  }
  for (const DirEntry& e : entries) all.push_back({split_name(e.dos_name), e.is_dir});
  std::vector<Match> out;
  // The dot entries go through the pattern like the others and are not listed unless it matches
  // them.
  for (Match& m : all) {
    if (pattern.matches(m.name)) out.push_back(std::move(m));
  }
  std::sort(out.begin(), out.end(), listed_before);
  return out;
}

}  // namespace

// The dot is printed even without an extension. A cell has 8 + 4 + 6 = 18 characters, and the
// blanks after a file match the width of "<DIR> ".
std::string listing_cell(const Name83& name, bool is_dir) {
  std::string cell = name.base;
  cell.resize(k_base_chars, ' ');
  std::string ext = "." + name.ext;
  ext.resize(k_ext_chars + 1, ' ');
  return cell + ext + (is_dir ? "<DIR> " : "      ");
}

Result<void> write_listing(DriveTable& drives, std::string_view pattern, TextSink& out) {
  auto parts = split_path(pattern);
  if (!parts) return util::fail(parts.error());
  auto drive = drives.drive_of(*parts);
  if (!drive) return util::fail(drive.error());
  // The heading shows the drive's current directory, even when the pattern names another folder.
  // It is already printed when a later step fails, for instance with no_match.
  out.print(std::string(1, static_cast<char>('A' + *drive)) + ":\\" +
            *drives.current_directory(*drive));
  out.new_line();

  auto loc = drives.locate(pattern);
  if (!loc) return util::fail(loc.error());
  auto wanted = Pattern::parse(loc->leaf);
  if (!wanted) return util::fail(wanted.error());
  auto entries = drives.entries(loc->host_dir);
  if (!entries) return util::fail(Error::path_not_found);
  const std::vector<Match> matches = matching_entries(*entries, *wanted, !loc->dir.empty());
  if (matches.empty()) return util::fail(Error::no_match);

  for (const Match& m : matches) {
    // Tests the last column the cell would fill, so that a cell is not split across two rows.
    if (out.cursor_column() + k_cell_chars - 1 > out.columns()) out.new_line();
    out.print(listing_cell(m.name, m.is_dir));
  }
  out.new_line();
  out.print(std::to_string(host::free_bytes(loc->host_dir)) + " Bytes free");
  out.new_line();
  return {};
}

}  // namespace dos
