// Both programs given inputs that are not what they expect: files that are
// not regular files, bad command lines, files they may not read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/tools.h"

namespace {

using test_support::run_program;
using test_support::TempDir;

// A folder holding a FIFO, a link to it, and a real picture.
struct SpecialFiles {
  // As a member it is built before the constructor body runs, so the folder is there when the body
  // makes the files in it.
  TempDir dir;
  SpecialFiles() {
    const auto fifo = dir.path() / "PIPE.MAC";
    // An EXPECT, since GoogleTest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The link's target is relative, so it is looked up from the folder that holds the link:
    // LINK.MAC leads to the pipe beside it whatever the current directory is.
    std::filesystem::create_symlink("PIPE.MAC", dir.path() / "LINK.MAC");
    std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/RINGS.MAC", dir.path() / "RINGS.MAC");
  }
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }
};

// A pipe would block the open until a writer comes; the programs refuse
// anything but a regular file at once.
TEST(HostileInput, BatchModesRefuseInputsThatAreNotRegularFiles) {
  SpecialFiles files;
  TempDir out;
  // The link shows that the check goes by what a name leads to, not by the name's own entry.
  // /dev/null is a device that opens without blocking, so it has to be refused for its kind alone.
  for (const std::string& input :
       std::vector<std::string>{files.path("PIPE.MAC"), files.path("LINK.MAC"), "/dev/null"}) {
    SCOPED_TRACE(input);
    auto luxo = run_program(LUXO_BINARY, {"--export=" + (out.path() / "o.png").string(), input});
    // Status 1 is a failure with a well-formed command line; usage errors give 2. The whole error
    // output is compared, so nothing else may be printed, and a link is named as the user gave it,
    // not by its target.
    EXPECT_EQ(luxo.status, 1);
    EXPECT_EQ(luxo.err, "luxo: " + input + ": not a regular file\n");
    auto vorn = run_program(VORN_BINARY, {"--convert", input, (out.path() / "O.MAC").string()});
    EXPECT_EQ(vorn.status, 1);
    EXPECT_EQ(vorn.err, "vorn: " + input + ": not a regular file\n");
  }
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

// --force replaces files and links to files, never a device or a pipe (nor
// a link to one): replaced by a file, /dev/null would be gone for every
// program. Each mode refuses it, and it stays as it was.
TEST(HostileInput, ForceNeverReplacesWhatIsNotAFile) {
  SpecialFiles files;
  const std::string rings = files.path("RINGS.MAC");
  const struct {
    const char* name;
    std::string binary;
    std::vector<std::string> args;  // {out}: the output, {dir}: its folder
    const char* output;             // its name in the folder
  } modes[] = {
      {"--export", LUXO_BINARY, {"--export={out}", rings}, "RINGS.png"},
      {"--export-dir", LUXO_BINARY, {"--export-dir={dir}", rings}, "RINGS.png"},
      {"--thumbnail", LUXO_BINARY, {"--thumbnail=64", rings, "{out}"}, "RINGS.png"},
      {"--contact-sheet", LUXO_BINARY, {"--contact-sheet={out}", rings}, "RINGS.png"},
      {"--convert", VORN_BINARY, {"--convert", "--quiet", rings, "{out}"}, "RINGS.png"},
      {"--convert --out-dir",
       VORN_BINARY,
       {"--convert", "--quiet", "--out-dir={dir}", rings},
       "RINGS.MAC"},
  };
  for (const bool link : {false, true}) {
    for (const auto& mode : modes) {
      SCOPED_TRACE(std::string(mode.name) + (link ? " over a link to /dev/null" : " over a pipe"));
      TempDir dir;
      const auto out = dir.path() / mode.output;
      if (link) {
        std::filesystem::create_symlink("/dev/null", out);
      } else {
        ASSERT_EQ(::mkfifo(out.c_str(), 0644), 0);
      }
      std::vector<std::string> args = {"--force"};
      for (std::string arg : mode.args) {
        if (const auto at = arg.find("{out}"); at != std::string::npos)
          arg.replace(at, 5, out.string());
        args.push_back(test_support::with_dir(arg, dir.str()));
      }
      const auto run = run_program(mode.binary, args);
      EXPECT_EQ(run.status, 1);
      const std::string program = mode.binary == LUXO_BINARY ? "luxo: " : "vorn: ";
      EXPECT_TRUE(run.err.starts_with(program + out.string() + ": not a regular file\n"))
          << run.err;
      const auto kept = std::filesystem::symlink_status(out).type();
      EXPECT_EQ(kept,
                link ? std::filesystem::file_type::symlink : std::filesystem::file_type::fifo);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
  }
}

// A program started with standard error closed (2>&-) must not let the
// next file it opens take the stream's place: a warning printed while a
// contact sheet is written would go into the sheet.
TEST(HostileInput, AClosedStandardErrorWritesIntoNoFile) {
  SpecialFiles files;
  const std::string png_file = files.path("PHOTO.MAC");
  test_support::write_bytes(png_file, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0});
  TempDir out;
  const auto sheet_args = [&](const std::string& name) {
    return std::vector<std::string>{"--contact-sheet=" + out.file(name), files.path("RINGS.MAC"),
                                    png_file};
  };
  const auto open = run_program(LUXO_BINARY, sheet_args("open.png"));
  ASSERT_EQ(open.status, 0) << open.err;
  ASSERT_NE(open.err.find("warning"), std::string::npos) << open.err;
  std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>&-", LUXO_BINARY};
  for (const std::string& arg : sheet_args("closed.png")) args.push_back(arg);
  const auto closed = run_program("/bin/sh", args);
  EXPECT_EQ(closed.status, 0);
  EXPECT_EQ(test_support::read_bytes(out.path() / "closed.png"),
            test_support::read_bytes(out.path() / "open.png"));
}

TEST(HostileInput, APipeOnADriveIsNotFound) {
  SpecialFiles files;
  TempDir snaps;
  // The name is typed without an extension, yet the message expected below ends in .MAC, so the
  // viewer adds it before it looks. Status 0 shows that the pipe neither blocked the run nor ended
  // it with an error.
  auto run = run_program(LUXO_BINARY, {"--display=headless", "--mount=C:" + files.dir.str(),
                                       "--keys=Enter \"PIPE\" Enter", "--snap-dir=" + snaps.str()});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto screen = test_support::read_text(snaps.path() / "final.txt");
  EXPECT_NE(screen.find("File not found: PIPE.MAC"), std::string::npos) << screen;
}

TEST(HostileInput, UsageErrorsAreStatusTwoInBothPrograms) {
  SpecialFiles files;
  TempDir out;
  // The message is only a part of the expected error and is searched for in the output. The third
  // row repeats the second with a display option before it, to show that another valid option does
  // not hide the missing --export.
  const struct {
    std::string binary;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {LUXO_BINARY,
       {"--export=" + (out.path() / "o.jpg").string(), files.path("RINGS.MAC")},
       "must end in .pbm or .png"},
      {LUXO_BINARY, {"--force"}, "luxo: --force needs --export"},
      {LUXO_BINARY, {"--display=headless", "--force"}, "luxo: --force needs --export"},
      {VORN_BINARY, {"--force"}, "vorn: --force needs --convert"},
      {VORN_BINARY, {"--convert", files.path("RINGS.MAC")}, "has no OUT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto run = run_program(c.binary, c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // Only the first case names a file in this folder. The refused ending must be noticed before an
  // output is created.
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

// The programs and their modules copied where the user nobody can reach
// them: a build tree may lie in a private folder (a checkout under a 0700
// folder, as mktemp -d makes). The copies keep the install's layout, so
// that each program finds its modules from its own folder.
class ProgramsForNobody {
 public:
  ProgramsForNobody() {
    namespace fs = std::filesystem;
    const fs::path bin = root_.path() / "bin";
    const fs::path modules = (bin / MODULE_DIR_FROM_BIN).lexically_normal();
    fs::create_directories(bin);
    fs::create_directories(modules);
    for (const fs::path& program : {fs::path(LUXO_BINARY), fs::path(VORN_BINARY)})
      fs::copy_file(program, bin / program.filename());
    for (const auto& entry : fs::directory_iterator(BUILD_MODULE_DIR))
      if (entry.path().extension() == ".so")
        fs::copy_file(entry.path(), modules / entry.path().filename());
    // Readable and enterable by all, from the copies up to the root.
    for (fs::path folder : {modules, bin}) {
      for (;; folder = folder.parent_path()) {
        fs::permissions(folder, fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
        if (folder == root_.path() || !folder.has_parent_path()) break;
      }
    }
    luxo_ = (bin / fs::path(LUXO_BINARY).filename()).string();
    vorn_ = (bin / fs::path(VORN_BINARY).filename()).string();
  }
  const std::string& luxo() const { return luxo_; }
  const std::string& vorn() const { return vorn_; }

 private:
  TempDir root_;
  std::string luxo_, vorn_;
};

// Runs a program as nobody: the superuser may read anything.
test_support::RunResult run_as_nobody(const std::string& binary,
                                      const std::vector<std::string>& args) {
  std::vector<std::string> all = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                  binary};
  all.insert(all.end(), args.begin(), args.end());
  return run_program("/usr/bin/env", all);
}

// The programs as a test of permissions runs them: as they are built, or as
// root (whom no permission stops) the copies that run as nobody. usable()
// is false when nobody cannot run them from the temporary folder.
class ProgramsWhosePermissionsHold {
 public:
  ProgramsWhosePermissionsHold() : root_(::geteuid() == 0) {
    if (root_) copies_.emplace();
  }
  bool root() const { return root_; }
  bool usable() const { return !root_ || run_as_nobody(luxo(), {"--version"}).status == 0; }
  std::string luxo() const { return root_ ? copies_->luxo() : std::string(LUXO_BINARY); }
  std::string vorn() const { return root_ ? copies_->vorn() : std::string(VORN_BINARY); }

 private:
  bool root_;
  std::optional<ProgramsForNobody> copies_;
};

// A file in a folder the program may not enter, and an output folder it
// may not write, are "permission denied", never "no such file". The
// superuser may read anything, so as root the programs run as nobody, from
// copies nobody can reach.
TEST(HostileInput, PermissionErrorsSayPermissionDenied) {
  const ProgramsWhosePermissionsHold programs;
  // The temporary folder itself ($TMPDIR) may be one nobody cannot enter.
  LUXO_REQUIRE_TOOL(programs.usable(),
                    "a temporary folder that the user nobody can enter (TMPDIR)");
  const bool root = programs.root();
  const std::string luxo = programs.luxo();
  const std::string vorn = programs.vorn();
  TempDir dir;
  const auto locked = dir.path() / "locked";
  const auto read_only = dir.path() / "read-only";
  std::filesystem::create_directory(locked);
  std::filesystem::create_directory(read_only);
  std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/RINGS.MAC", locked / "RINGS.MAC");
  test_support::write_text(locked / "art.txt", "x\r\n");
  std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/RINGS.MAC", dir.path() / "RINGS.MAC");
  test_support::write_text(dir.path() / "art.txt", "x\r\n");
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  std::filesystem::permissions(
      read_only, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                     std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  const auto as_user = [root](const std::string& binary, std::vector<std::string> args) {
    return root ? run_as_nobody(binary, args) : run_program(binary, args);
  };
  const std::string picture = (dir.path() / "RINGS.MAC").string();
  const std::string art = (dir.path() / "art.txt").string();
  const struct {
    const char* name;
    std::string binary;
    std::vector<std::string> args;
  } cases[] = {
      {"luxo input",
       luxo,
       {"--export=" + (dir.path() / "o.png").string(), (locked / "RINGS.MAC").string()}},
      {"luxo output", luxo, {"--export=" + (read_only / "o.png").string(), picture}},
      {"vorn input",
       vorn,
       {"--convert", (locked / "art.txt").string(), (dir.path() / "O.MAC").string()}},
      {"vorn output", vorn, {"--convert", art, (read_only / "O.MAC").string()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = as_user(c.binary, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(": permission denied\n"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  std::filesystem::permissions(read_only, std::filesystem::perms::owner_all);
}

// Whatever the user typed, an error is one plain line: line breaks and
// terminal escapes in options and file names are shown as \xHH.
TEST(HostileInput, ErrorsNamingUserInputStayOnePlainLine) {
  TempDir out;
  // A bad option gives status 2, a missing file status 1. The doubled backslashes stand for one
  // printed backslash: the newline byte 0x0a must appear as the four characters \x0a, and the
  // escape byte as \x1b, while the printable [2J after it stays as it is.
  const struct {
    std::string binary;
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {LUXO_BINARY, {"--frob\nnext\x1b[2J"}, 2, "unknown option --frob\\x0anext\\x1b[2J"},
      {VORN_BINARY, {"--mount=\x1b:" + out.str()}, 2, "bad --mount=\\x1b:"},
      {VORN_BINARY,
       {"--convert", (out.path() / "a\nb.txt").string(), (out.path() / "O.MAC").string()},
       1,
       "a\\x0ab.txt: no such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto run = run_program(c.binary, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The one line break allowed is the end of the message. A raw one from the first or third case
    // would make the count 2.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\x1b'), 0) << run.err;
  }
}

// A umask that takes the owner's read permission away (0577) makes files
// that their owner may only write (0777: not even that); --force still
// replaces them, a batch as well as a single file. As root the programs run
// as nobody, for whom the permissions hold.
TEST(HostileInput, ForceReplacesFilesTheirOwnerMayNotRead) {
  const ProgramsWhosePermissionsHold programs;
  // The temporary folder itself ($TMPDIR) may be one nobody cannot enter.
  LUXO_REQUIRE_TOOL(programs.usable(),
                    "a temporary folder that the user nobody can enter (TMPDIR)");
  const bool root = programs.root();
  const std::string luxo = programs.luxo();
  const std::string vorn = programs.vorn();
  TempDir dir;
  const std::string picture = dir.file("RINGS.MAC");
  const std::string art = dir.file("art.txt");
  std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/RINGS.MAC", picture);
  test_support::write_text(art, "x\r\n");
  const std::string out = dir.file("out");
  std::filesystem::create_directory(out);
  std::filesystem::permissions(out, std::filesystem::perms::all);
  const struct {
    const char* name;
    std::string binary;
    std::vector<std::string> args;
  } cases[] = {
      {"--export-dir", luxo, {"--export-dir=" + out, "--force", picture, art}},
      {"--export", luxo, {"--export=" + out + "/one.png", "--force", picture}},
      {"--convert --out-dir", vorn, {"--convert", "--out-dir=" + out, "--force", art, picture}},
      {"--convert", vorn, {"--convert", "--force", art, out + "/ONE.MAC"}},
  };
  // 0777: files that their owner may not even write.
  for (const std::string umask : {"0577", "0777"}) {
    for (const auto& c : cases) {
      // Written new, then replaced.
      for (const int run_number : {1, 2}) {
        SCOPED_TRACE(std::string(c.name) + " umask " + umask + " run " +
                     std::to_string(run_number));
        std::vector<std::string> args = {"-c", "umask " + umask + "; exec \"$0\" \"$@\" 2>&1",
                                         c.binary};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = root ? run_as_nobody("/bin/sh", args) : run_program("/bin/sh", args);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out.find("permission denied"), std::string::npos) << run.out;
      }
    }
  }
}

}  // namespace
