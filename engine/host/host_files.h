// Host files for the programs' batch modes (picture export, batch
// conversion), which take host paths from the command line. Program code
// reaches host files only through this service.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/host/bytes.h"
#include "engine/util/result.h"

namespace host {

enum class Overwrite { refuse, allow };

// Reads at most max_bytes of a file (its length is reported separately).
struct FileContents {
  Bytes bytes;
  uint64_t length = 0;
};
util::Result<FileContents, std::string> read_file(const std::string& path, std::size_t max_bytes);

// A regular file open for reading in pieces into memory the caller owns,
// at positions the caller keeps (so several readers can share it). Never
// mapped: a file that another program cuts short while it is read only
// reads short, where a mapping would fault.
class FileReader {
 public:
  // The error is a one-line message naming the path.
  static util::Result<std::shared_ptr<const FileReader>, std::string> open(const std::string& path);
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  // The file's length when it was opened.
  uint64_t length() const { return length_; }
  // Reads up to out.size() bytes from pos: fewer only at the end of the
  // file; nothing on a read error.
  std::optional<std::size_t> read_at(uint64_t pos, std::span<uint8_t> out) const;

 private:
  FileReader(int fd, uint64_t length) : fd_(fd), length_(length) {}
  int fd_;
  uint64_t length_;
};

// Reads a file from its start to its end, also one that is not a regular
// file (a pipe, a terminal); fails when it has more than max_bytes.
util::Result<std::string, std::string> read_stream(const std::string& path, std::size_t max_bytes);

// In the batch modes "-" names standard input as an input and standard
// output as an output; a file of that name is "./-".
inline constexpr const char* k_standard_stream = "-";

// Reads standard input to its end, keeping at most max_bytes (its whole
// length is reported).
util::Result<FileContents, std::string> read_standard_input(std::size_t max_bytes);

// Writes bytes to standard output, which is then flushed.
util::Result<void, std::string> write_standard_output(std::span<const uint8_t> bytes);

class Replacements;
struct TempFile;

// Why an output that may replace what is there must not replace path: a
// folder ("is a folder"), or what is neither a file nor a folder, a device,
// a pipe or a link to one ("not a regular file"), which is no output of
// ours and must not become one (as /dev/null would). A link to a file or a
// dangling link may be replaced.
std::optional<std::string> refuse_to_replace(const std::string& path);

// Writes a whole file through a temporary file in the target folder, given
// its name when complete. With Overwrite::refuse an existing file is never
// replaced, even one that appears while writing; with Overwrite::allow what
// refuse_to_replace refuses is not either. On failure nothing is left.
// Only a file that replaces another is flushed to the disk before it is put
// in place: at once, or, given a batch of replacements, by the batch's
// commit. Safe to call from several threads.
// The error is a one-line message naming the path.
util::Result<void, std::string> write_file(const std::string& path, std::span<const uint8_t> bytes,
                                           Overwrite overwrite, Replacements* batch = nullptr);

// Files that replace others in a batch, put in place together: each is
// written in full under a hidden temporary name, then each file system
// holding them is flushed to the disk once, and only then is each renamed
// over the file it replaces. An old file so stays until its new one is
// complete on the disk, for one flush a batch rather than one a file.
// Staged files that are not committed are removed with the object.
// A batch whose jobs read each other's outputs cannot use one: a job would
// read the old file.
class Replacements {
 public:
  Replacements();
  ~Replacements();
  Replacements(const Replacements&) = delete;
  Replacements& operator=(const Replacements&) = delete;

  struct Failure {
    std::string path;
    std::string message;  // one line naming the path
  };
  // Puts every staged file in place; the ones that could not be are gone
  // and the files they would have replaced kept.
  std::vector<Failure> commit();

 private:
  friend util::Result<void, std::string> write_file(const std::string&, std::span<const uint8_t>,
                                                    Overwrite, Replacements*);
  void stage(TempFile&& temp, const std::string& target);
  struct Staged;
  std::unique_ptr<Staged> staged_;
};

// Writes a file that the program rewrites at will (a snapshot): through a
// temporary file renamed over the name, so a link or a file of that name is
// replaced, never written through; not flushed to the disk first.
util::Result<void, std::string> write_scratch_file(const std::string& path,
                                                   std::span<const uint8_t> bytes);

// Creates a folder and its parents when missing and checks that a file can
// be made in it. A failure says which step failed and the host's reason
// ("not a directory", "permission denied").
enum class FolderError { cannot_create, cannot_write };
struct FolderFailure {
  FolderError error;
  std::string reason;
};
util::Result<void, FolderFailure> prepare_folder(const std::string& path);

bool exists(const std::string& path);

// The last component of a host path ("a/b.txt" -> "b.txt").
std::string base_name(const std::string& path);

// Where a batch run puts the output of input in the folder dir: the input's
// base name without its extension ("STDIN" for standard input), then
// extension (".png").
std::string output_in_folder(const std::string& dir, const std::string& input,
                             const std::string& extension);

// What identifies a file on the host, whatever path names it (through
// symbolic and hard links, "./" and ".."): its device and inode.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};
// Nothing when the path names no existing file.
std::optional<FileIdentity> identity_of(const std::string& path);
std::optional<FileIdentity> identity_of_standard_input();

// The value of an environment setting, when it is set.
std::optional<std::string> environment(const std::string& name);

bool is_terminal_stderr();
// Both standard input and standard output are terminals.
bool is_interactive_terminal();
void print_output(const std::string& text);  // as it is, on stdout
// Flushes stdout; fails with a one-line message ("standard output: no space
// left on device") when anything print_output wrote did not get out.
util::Result<void, std::string> finish_output();
void flush_output();                           // stdout and stderr
void print_error(const std::string& line);     // one line on stderr, control bytes as \xHH
void print_progress(const std::string& line);  // one line on stderr, when it is a terminal
// A warning: print_error's line, unless the run was made quiet.
void print_warning(const std::string& line);
// --quiet: warnings, progress and status lines are left out from now on;
// errors are still printed.
void set_quiet(bool quiet);
// A status line on a terminal's stderr, written over the one before;
// end_status clears it.
void print_status(const std::string& line);
void end_status();

}  // namespace host
