// The programs' own files from any folder: the converter's help file and
// the sample pictures on the read-only drive of the programs' own files,
// and the window module, for programs in the build tree, for an installed
// tree run from another folder, and for that tree moved elsewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using test_support::run_program;
using test_support::RunResult;
using test_support::TempDir;

constexpr const char* k_help_keys = "F8 Snap x Snap x Snap Enter Snap";
constexpr const char* k_help_snaps[] = {"0001", "0002", "0003", "0004"};

// Runs a program with `folder` as its current folder and no display named.
RunResult run_in(const fs::path& folder, const std::string& binary,
                 const std::vector<std::string>& args) {
  std::vector<std::string> shell = {"-c", "cd \"$0\" && exec \"$@\"", folder.string(), binary};
  shell.insert(shell.end(), args.begin(), args.end());
  return run_program("/bin/sh", shell, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
}

std::string snap_text(const fs::path& snaps, const std::string& name) {
  return test_support::read_text(snaps / (name + ".txt"));
}

// The converter's F8 help pages, started in `folder` (drive C:) with one
// printer-art file there.
RunResult help_pages(const std::string& vorn, const fs::path& folder, const fs::path& snaps,
                     const std::vector<std::string>& program_args = {}) {
  test_support::write_text(folder / "ART.PIC", "  /\\_/\\\r\n ( o.o )\r\n");
  std::vector<std::string> args = {"--display=headless", std::string("--keys=") + k_help_keys,
                                   "--snap-dir=" + snaps.string()};
  args.insert(args.end(), program_args.begin(), program_args.end());
  return run_in(folder, vorn, args);
}

// The help pages as the shipped file shows them from the start directory.
struct ShippedHelp {
  TempDir folder, snaps;
  ShippedHelp() {
    fs::copy_file(SOURCE_DATA_DIR "/VORNHELP.DAT", folder.path() / "VORNHELP.DAT");
    const RunResult run = help_pages(VORN_BINARY, folder.path(), snaps.path());
    EXPECT_EQ(run.status, 0) << run.err;
  }
};

// Without the file in the start directory the help comes from the drive of
// the programs' own files, every page exactly as from the start directory.
void expect_shipped_help(const std::string& vorn) {
  static const ShippedHelp shipped;
  TempDir folder, snaps;
  const RunResult run = help_pages(vorn, folder.path(), snaps.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(snap_text(snaps.path(), "0001").find("printer-art"), std::string::npos);
  for (const char* name : k_help_snaps) {
    SCOPED_TRACE(name);
    EXPECT_EQ(snap_text(snaps.path(), name), snap_text(shipped.snaps.path(), name));
    EXPECT_EQ(test_support::read_bytes(snaps.path() / (std::string(name) + ".vram")),
              test_support::read_bytes(shipped.snaps.path() / (std::string(name) + ".vram")));
  }
}

// The viewer opens a sample from the drive of the programs' own files:
// the drive, then its SAMPLES folder, then the picture.
void expect_sample_opens(const std::string& luxo, char drive,
                         const std::vector<std::string>& extra = {}) {
  TempDir folder, snaps;
  std::vector<std::string> args = {"--display=headless", "--snap-dir=" + snaps.str(),
                                   std::string("--keys=Enter \"") + drive +
                                       ":\" Enter \"\\SAMPLES\" Enter Snap \"RINGS\" " +
                                       "Enter Snap Esc"};
  args.insert(args.end(), extra.begin(), extra.end());
  const RunResult run = run_in(folder.path(), luxo, args);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string listing = snap_text(snaps.path(), "0001");
  EXPECT_NE(listing.find(std::string(1, drive) + ":\\SAMPLES"), std::string::npos) << listing;
  EXPECT_NE(listing.find("RINGS   .MAC"), std::string::npos) << listing;
  EXPECT_EQ(snap_text(snaps.path(), "0002").rfind("mode=two-colour", 0), 0u);
}

TEST(ProgramFiles, BuildTreeConverterHasItsHelpFromAnyFolder) {
  expect_shipped_help(VORN_BINARY);
}

TEST(ProgramFiles, DdirWinsOverTheInstalledHelp) {
  TempDir folder, snaps;
  fs::create_directory(folder.path() / "EMPTY");
  const RunResult run = help_pages(VORN_BINARY, folder.path(), snaps.path(), {"/DDIR=\\EMPTY"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(snap_text(snaps.path(), "0001").find("Cannot find \\EMPTY\\VORNHELP.DAT."),
            std::string::npos);
}

TEST(ProgramFiles, SamplesAreOnTheLastFreeDrive) {
  expect_sample_opens(LUXO_BINARY, 'Z');
  TempDir z;
  expect_sample_opens(LUXO_BINARY, 'Y', {"--mount=Z:" + z.str()});
}

// Mounting D: adds D: and keeps C: the folder the program starts in.
TEST(ProgramFiles, MountingDKeepsTheStartFolderAsC) {
  TempDir folder, d, snaps;
  fs::copy_file(SOURCE_DATA_DIR "/samples/RINGS.MAC", folder.path() / "RINGS.MAC");
  fs::copy_file(SOURCE_DATA_DIR "/samples/WAVES.MAC", d.path() / "WAVES.MAC");
  const RunResult run = run_in(
      folder.path(), LUXO_BINARY,
      {"--display=headless", "--snap-dir=" + snaps.str(), "--mount=D:" + d.str(),
       "--keys=Enter Snap \"RINGS\" Enter Snap Esc \"D:\" Enter Snap \"WAVES\" Enter Snap Esc"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(snap_text(snaps.path(), "0001").find("RINGS   .MAC"), std::string::npos);
  EXPECT_EQ(snap_text(snaps.path(), "0002").rfind("mode=two-colour", 0), 0u);
  EXPECT_NE(snap_text(snaps.path(), "0003").find("WAVES   .MAC"), std::string::npos);
  EXPECT_EQ(snap_text(snaps.path(), "0004").rfind("mode=two-colour", 0), 0u);
}

// A picture to create on the drive of the programs' own files cannot be
// made (the converter's message for any name it cannot create), and
// nothing appears in the data folder.
TEST(ProgramFiles, TheProgramDriveIsReadOnly) {
  TempDir folder, snaps;
  test_support::write_text(folder.path() / "ART.PIC", "  /\\_/\\\r\n");
  const RunResult run = run_in(folder.path(), VORN_BINARY,
                               {"--display=headless", "--snap-dir=" + snaps.str(),
                                "--keys=F2 \"art\" F3 \"Z:\\OUT\" Enter Snap Enter Snap"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(snap_text(snaps.path(), "0001").find("Output File already exists: Z:\\OUT.MAC"),
            std::string::npos);
  for (const fs::path& data : {fs::path(SOURCE_DATA_DIR), folder.path()})
    EXPECT_FALSE(fs::exists(data / "OUT.MAC"));
}

// An install under a fresh prefix, run from another folder, then the same
// tree moved to another place.
class InstalledTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new TempDir;
    const RunResult install = run_program(
        CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", (root_->path() / "first").string()});
    ASSERT_EQ(install.status, 0) << install.out << install.err;
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  static fs::path prefix() { return root_->path() / "first"; }
  static std::string program(const fs::path& prefix, const char* name) {
    return (prefix / INSTALL_BINDIR / name).string();
  }

  static TempDir* root_;
};
TempDir* InstalledTree::root_ = nullptr;

TEST_F(InstalledTree, HelpSamplesAndModuleFromAnotherFolder) {
  expect_shipped_help(program(prefix(), "vorn"));
  expect_sample_opens(program(prefix(), "luxo"), 'Z');

  TempDir elsewhere;
  const fs::path sample = prefix() / DATA_INSTALL_DIR / "samples" / "RINGS.MAC";
  const RunResult exported =
      run_in(elsewhere.path(), program(prefix(), "luxo"), {"--export=rings.pbm", sample.string()});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_TRUE(fs::exists(elsewhere.path() / "rings.pbm"));

  if (!HAVE_WINDOW_MODULE) return;
  // Found and opened: what stops the window then is the missing display.
  const RunResult window =
      run_in(elsewhere.path(), program(prefix(), "vorn"), {"--display=window"});
  EXPECT_EQ(window.status, 2);
  EXPECT_EQ(window.err,
            "vorn: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
}

// Each file where the tools that use it look.
TEST_F(InstalledTree, FilesAreWhereTheDesktopLooks) {
  const std::string data = INSTALL_DATADIR;
  std::vector<std::string> files = {
      std::string(INSTALL_BINDIR) + "/luxo",
      std::string(INSTALL_BINDIR) + "/vorn",
      std::string(DATA_INSTALL_DIR) + "/VORNHELP.DAT",
      std::string(DATA_INSTALL_DIR) + "/samples/RINGS.MAC",
      std::string(INSTALL_MANDIR) + "/man1/luxo.1.gz",
      std::string(INSTALL_MANDIR) + "/man1/vorn.1.gz",
      data + "/bash-completion/completions/luxo",
      data + "/bash-completion/completions/vorn",
      data + "/zsh/vendor-completions/_luxo",
      data + "/fish/vendor_completions.d/luxo.fish",
      data + "/fish/vendor_completions.d/vorn.fish",
      data + "/applications/luxo.desktop",
      data + "/icons/hicolor/scalable/apps/luxo.svg",
      data + "/mime/packages/luxo.xml",
      data + "/thumbnailers/luxo.thumbnailer",
      data + "/doc/luxo/copyright",
      data + "/doc/luxo/changelog.gz",
  };
  files.push_back(std::string(MODULE_INSTALL_DIR) + "/luxo_png.so");
  files.push_back(std::string(MODULE_INSTALL_DIR) + "/luxo_image.so");
  if (HAVE_WINDOW_MODULE) files.push_back(std::string(MODULE_INSTALL_DIR) + "/luxo_window.so");
  if (HAVE_TERMINAL_MODULE) files.push_back(std::string(MODULE_INSTALL_DIR) + "/luxo_terminal.so");
  for (const std::string& file : files) EXPECT_TRUE(fs::is_regular_file(prefix() / file)) << file;
}

TEST_F(InstalledTree, AMovedTreeStillFindsItsFiles) {
  const fs::path moved = root_->path() / "moved" / "here";
  fs::create_directories(moved.parent_path());
  fs::copy(prefix(), moved, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  expect_shipped_help(program(moved, "vorn"));
  TempDir elsewhere;
  // A snapshot's PNG is written through the PNG module, found from the moved
  // program.
  const RunResult png = run_in(elsewhere.path(), program(moved, "luxo"),
                               {"--display=headless", "--keys=Snap", "--snap-dir=snaps"});
  EXPECT_EQ(png.status, 0) << png.err;
  EXPECT_TRUE(fs::is_regular_file(elsewhere.path() / "snaps" / "0001.png")) << png.err;
  if (!HAVE_WINDOW_MODULE) return;
  const RunResult window = run_in(elsewhere.path(), program(moved, "luxo"), {"--display=window"});
  EXPECT_EQ(window.err,
            "luxo: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
}

}  // namespace
