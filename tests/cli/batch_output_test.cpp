// What both programs' batch modes and informational options write, and how
// they fail: output that cannot be written, names that could forge lines,
// files that are no pictures, folders that cannot be used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using test_support::run_program;
using test_support::TempDir;

const std::string k_rings = std::string(SAMPLES_DIR) + "/RINGS.MAC";

// Runs a program with its standard output on a full disk.
test_support::RunResult run_into_full_disk(const std::string& binary,
                                           const std::vector<std::string>& args) {
  std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >/dev/full", binary};
  shell.insert(shell.end(), args.begin(), args.end());
  return run_program("/bin/sh", shell);
}

// The sanitizer build keeps freed memory aside and reserves terabytes of
// address space: memory use and address-space limits mean nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool k_measurable_memory = false;
#else
constexpr bool k_measurable_memory = true;
#endif

// Runs a program in folder with output and errors thrown away; the peak
// resident memory in KB, or -1 when it did not end with status 0.
long peak_memory_kb(const std::string& binary, const std::vector<std::string>& args,
                    const std::string& folder) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

// A contact sheet is written a band of rows at a time: twenty times the
// pictures take about the same memory (a whole sheet held until the end
// took some 30 KB more for every picture).
TEST(BatchOutput, AContactSheetsMemoryDoesNotGrowWithItsPictures) {
  if (!k_measurable_memory) GTEST_SKIP() << "memory is not measurable in a sanitizer build";
  TempDir dir;
  fs::copy_file(k_rings, dir.path() / "R.MAC");
  const auto sheet_of = [&](int pictures) {
    std::vector<std::string> args = {"--contact-sheet=sheet.png", "--force"};
    args.insert(args.end(), pictures, "R.MAC");
    return peak_memory_kb(LUXO_BINARY, args, dir.str());
  };
  const long few = sheet_of(200);
  const long many = sheet_of(4000);
  ASSERT_GT(few, 0);
  ASSERT_GT(many, 0);
  EXPECT_LT(many - few, 8 * 1024) << few << " KB for 200 pictures, " << many << " KB for 4000";
}

// Under any limit on the address space, a batch run either works or ends
// with status 1 and its own messages ("out of memory" when an allocation
// fails), never with an abort.
TEST(BatchOutput, MemoryThatRunsOutIsOneLineAndStatusOne) {
  if (!k_measurable_memory) GTEST_SKIP() << "address-space limits do not work under sanitizers";
  TempDir dir;
  fs::copy_file(k_rings, dir.path() / "R.MAC");
  std::vector<std::string> pictures;
  std::vector<std::string> texts;
  for (int i = 0; i < 40; ++i) {
    pictures.push_back("P" + std::to_string(i) + ".MAC");
    fs::copy_file(k_rings, dir.path() / pictures.back());
    texts.push_back("art" + std::to_string(i) + ".txt");
    test_support::write_text(dir.path() / texts.back(), std::string(100, '#') + "\n");
  }
  std::vector<std::vector<std::string>> runs = {
      {LUXO_BINARY, "--contact-sheet=sheet.png", "--force"},
      {LUXO_BINARY, "--export-dir=out", "--force"},
      {VORN_BINARY, "--convert", "--force", "--out-dir=macs"},
  };
  for (auto& run : runs) {
    const auto& inputs = run[0] == VORN_BINARY ? texts : pictures;
    run.insert(run.end(), inputs.begin(), inputs.end());
  }
  const auto under_limit = [&](long limit_kb, const std::vector<std::string>& command) {
    std::vector<std::string> shell = {
        "-c", "cd \"$0\" && ulimit -v " + std::to_string(limit_kb) + " && exec \"$@\"", dir.str()};
    shell.insert(shell.end(), command.begin(), command.end());
    return run_program("/bin/sh", shell);
  };
  int out_of_memory = 0;
  for (const auto& run : runs) {
    // Below the room the program needs to start at all (to print its
    // version) nothing of it runs; from there, fine steps, where its first
    // allocations fail, then coarse ones, where its threads' do.
    long start_kb = 2048;
    while (start_kb < 64 * 1024 && under_limit(start_kb, {run[0], "--version"}).status != 0)
      start_kb += 256;
    std::vector<long> limits_kb;
    for (long kb = start_kb; kb < start_kb + 2048; kb += 256) limits_kb.push_back(kb);
    for (long kb = 16384; kb <= 256 * 1024; kb += 16384) limits_kb.push_back(kb);
    for (const long limit_kb : limits_kb) {
      SCOPED_TRACE(run[1] + " under " + std::to_string(limit_kb) + " KB");
      const auto result = under_limit(limit_kb, run);
      // The C library's loader ends the process itself when it finds no
      // memory for a new thread's copy of a module's thread-local data.
      if (result.status == 127 &&
          result.err.find("cannot allocate memory for thread-local data") != std::string::npos)
        continue;
      EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status << ": " << result.err;
      const std::string program = fs::path(run[0]).filename().string() + ": ";
      for (std::size_t at = 0; at < result.err.size(); at = result.err.find('\n', at) + 1)
        EXPECT_EQ(result.err.compare(at, program.size(), program), 0) << result.err;
      out_of_memory += result.err.find(program + "out of memory\n") != std::string::npos;
    }
  }
  EXPECT_GT(out_of_memory, 0);
}

TEST(BatchOutput, OutputThatCannotBeWrittenIsAFailure) {
  const struct {
    std::string binary;
    std::vector<std::string> args;
    const char* program;
  } cases[] = {
      {LUXO_BINARY, {"--info", k_rings}, "luxo"}, {LUXO_BINARY, {"--help"}, "luxo"},
      {LUXO_BINARY, {"--version"}, "luxo"},       {VORN_BINARY, {"--help"}, "vorn"},
      {VORN_BINARY, {"--version"}, "vorn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto run = run_into_full_disk(c.binary, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string(c.program) + ": standard output: no space left on device\n");
  }
}

TEST(BatchOutput, InfoShowsFileNamesAsOnePlainLine) {
  TempDir dir;
  const std::string forged = "a\ncomplete=yes\x1b[2J.mac";
  fs::copy_file(k_rings, dir.path() / forged);
  const auto run = run_program(LUXO_BINARY, {"--info", (dir.path() / forged).string()});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string first_line = run.out.substr(0, run.out.find('\n'));
  EXPECT_EQ(first_line, "file=" + dir.str() + "/a?complete=yes?[2J.mac");
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 11) << run.out;
}

// Files of other formats, by their first bytes, and what each batch mode
// makes of them: an export warns and still writes the picture; a thumbnail
// fails, as it does for a file too short to be a picture, so that a file
// manager shows an icon.
TEST(BatchOutput, FilesOfOtherFormatsAreNamed) {
  TempDir dir;
  using Bytes = std::vector<unsigned char>;
  const auto padded = [](std::string start) {
    start.resize(4000, '\x55');
    return Bytes(start.begin(), start.end());
  };
  // A file header with zero reserved bytes, then the 40-byte info header.
  const char bmp_start[] = "BM\x36\x10\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0";
  const std::string bmp(bmp_start, sizeof bmp_start - 1);
  const struct {
    const char* format;
    Bytes bytes;
  } files[] = {
      {"PNG", padded("\x89PNG\r\n\x1a\n")},
      {"JPEG", padded("\xff\xd8\xff\xe0")},
      {"GIF", padded("GIF89a")},
      {"BMP", padded(bmp)},
      {"TIFF", padded(std::string("II*\0", 4))},
      {"TIFF", padded(std::string("MM\0*", 4))},
      {"WebP", padded(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16))},
      {"PDF", padded("%PDF-1.7")},
      {"ZIP", padded("PK\x03\x04")},
  };
  int n = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.format);
    const std::string in = dir.file("f" + std::to_string(n++) + ".png");
    test_support::write_bytes(in, file.bytes);
    const std::string text =
        std::string("this is a ") + file.format + " file, not a MacPaint picture";
    const auto exported = run_program(LUXO_BINARY, {"--export=" + in + ".pbm", in});
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(exported.err, "luxo: " + in + ": warning: " + text + "\n");
    EXPECT_TRUE(fs::exists(in + ".pbm"));
    const auto thumbnail = run_program(LUXO_BINARY, {"--thumbnail=64", in, in + ".t.png"});
    EXPECT_EQ(thumbnail.status, 1);
    EXPECT_EQ(thumbnail.err, "luxo: " + in + ": " + text + "\n");
    EXPECT_FALSE(fs::exists(in + ".t.png"));
  }
  // "BM" alone, as any bytes may begin, is no BMP; nor is a picture.
  test_support::write_bytes(dir.file("bm.mac"), padded("BM"));
  for (const std::string& in : {dir.file("bm.mac"), k_rings}) {
    const auto run = run_program(LUXO_BINARY, {"--thumbnail=64", in, "-"});
    EXPECT_EQ(run.status, 0) << run.err;
  }
  for (const std::string size : {"0", "500"}) {
    const std::string in = dir.file("short" + size + ".mac");
    test_support::write_bytes(in, Bytes(std::stoul(size), 0));
    const auto run = run_program(LUXO_BINARY, {"--thumbnail=64", in, in + ".png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "luxo: " + in + ": too short to be a picture file\n");
  }
}

// File managers create the thumbnail's file before they run the
// thumbnailer: its entry works with an empty OUT there.
TEST(BatchOutput, TheThumbnailerEntryWritesOverTheFileItIsGiven) {
  const std::string entry = test_support::read_text(std::string(DESKTOP_DIR) + "/luxo.thumbnailer");
  const std::size_t exec = entry.find("\nExec=luxo ");
  ASSERT_NE(exec, std::string::npos) << entry;
  std::string line = entry.substr(exec + 11, entry.find('\n', exec + 1) - exec - 11);
  TempDir dir;
  std::string out_template = dir.file("thumbnail-XXXXXX.png");
  const int fd = ::mkstemps(out_template.data(), 4);
  ASSERT_GE(fd, 0);
  ::close(fd);
  std::vector<std::string> args;
  for (std::size_t at = 0; at <= line.size();) {
    const std::size_t blank = std::min(line.find(' ', at), line.size());
    std::string word = line.substr(at, blank - at);
    for (const auto& [code, value] :
         {std::pair<std::string, std::string>{"%s", "128"}, {"%i", k_rings}, {"%o", out_template}})
      if (const auto p = word.find(code); p != std::string::npos) word.replace(p, 2, value);
    args.push_back(word);
    at = blank + 1;
  }
  const auto run = run_program(LUXO_BINARY, args);
  EXPECT_EQ(run.status, 0) << run.err;
  const auto png = test_support::read_bytes(out_template);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

// An output folder that cannot be made or written says why, as the host
// tells it, in both programs.
TEST(BatchOutput, OutputFoldersThatCannotBeUsedSayWhy) {
  TempDir dir;
  test_support::write_text(dir.path() / "file", "x");
  test_support::write_text(dir.path() / "art.txt", "x\r\n");
  const auto read_only = dir.path() / "read-only";
  fs::create_directory(read_only);
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  // The superuser may write anywhere: as root the programs run as nobody.
  const auto as_user = [](const std::string& binary, std::vector<std::string> args) {
    if (::geteuid() != 0) return run_program(binary, args);
    std::vector<std::string> all = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                    binary};
    all.insert(all.end(), args.begin(), args.end());
    return run_program("/usr/bin/env", all);
  };
  const std::string file = dir.file("file");
  const std::string locked = read_only.string();
  const std::string art = dir.file("art.txt");
  const struct {
    std::string binary;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {LUXO_BINARY,
       {"--export-dir=" + file, k_rings},
       "luxo: " + file + ": cannot create the export folder: not a directory\n"},
      {LUXO_BINARY,
       {"--export-dir=" + file + "/sub", k_rings},
       "luxo: " + file + "/sub: cannot create the export folder: not a directory\n"},
      {LUXO_BINARY,
       {"--export-dir=" + locked, k_rings},
       "luxo: " + locked + ": cannot write in the export folder: permission denied\n"},
      {VORN_BINARY,
       {"--convert", "--out-dir=" + file, art},
       "vorn: " + file + ": cannot create the output folder: not a directory\n"},
      {VORN_BINARY,
       {"--convert", "--out-dir=" + locked, art},
       "vorn: " + locked + ": cannot write in the output folder: permission denied\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const auto run = as_user(c.binary, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
  fs::permissions(read_only, fs::perms::owner_all);
}

// A file whose folder would need a drive when every letter is taken says
// so, where it used to blame the file's name.
TEST(BatchOutput, AFileWithoutAFreeDriveLetterSaysSo) {
  TempDir dir;
  std::vector<std::string> args = {"--display=headless"};
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    fs::create_directory(dir.path() / std::string(1, letter));
    args.push_back(std::string("--mount=") + letter + ":" + dir.file(std::string(1, letter)));
  }
  args.push_back(k_rings);
  const auto run = run_program(LUXO_BINARY, args);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "luxo: " + k_rings + ": no drive letter from D: to Z: is free for its folder\n");
}

// The status line of a batch export on a terminal: each update counts one
// more file, the failed ones apart, and the last line of the run says how
// many failed.
TEST(BatchOutput, TheStatusLineCountsOnAndFailuresApart) {
  TempDir dir;
  std::vector<std::string> args = {LUXO_BINARY, "--export-dir=" + dir.file("out")};
  for (int i = 0; i < 60; ++i) {
    const std::string name = dir.file("P" + std::to_string(i) + ".MAC");
    if (i % 20 != 7) fs::copy_file(k_rings, name);  // three are missing
    args.push_back(name);
  }
  const auto [code, err] = test_support::run_with_stderr_on_terminal(args);
  EXPECT_EQ(code, 1) << err;
  // The updates: "\rluxo: E of 60 exported[, F failed]\x1b[K".
  int last_exported = 0;
  int last_failed = 0;
  int updates = 0;
  for (std::size_t at = 0; (at = err.find("\rluxo: ", at)) != std::string::npos; ++at) {
    int exported = 0;
    int total = 0;
    int failed = 0;
    const char* text = err.c_str() + at + 7;
    const int fields =
        std::sscanf(text, "%d of %d exported, %d failed", &exported, &total, &failed);
    if (fields < 2) continue;
    ++updates;
    EXPECT_EQ(total, 60);
    EXPECT_EQ(exported + failed, last_exported + last_failed + 1) << err;
    EXPECT_GE(exported, last_exported);
    EXPECT_GE(failed, last_failed);
    last_exported = exported;
    last_failed = failed;
  }
  EXPECT_EQ(updates, 60);
  EXPECT_EQ(last_exported, 57);
  EXPECT_EQ(last_failed, 3);
  const std::string final_line = "luxo: 57 of 60 exported, 3 failed\r\n";
  ASSERT_GE(err.size(), final_line.size());
  EXPECT_EQ(err.substr(err.size() - final_line.size()), final_line) << err;
}

// A picture cut off inside a run is dark from where its bytes end, in the
// export and in the viewer alike, whatever the viewer read before it.
TEST(BatchOutput, ARunCutOffByTheFileEndIsDarkEverywhere) {
  TempDir dir;
  // Fifty rows of white paper, each one literal run, then a literal run of
  // 72 of which the file holds 20 bytes.
  std::string cut(512, '\0');
  for (int row = 0; row < 51; ++row) {
    cut += '\x47';
    cut.append(row < 50 ? 72 : 20, '\0');
  }
  test_support::write_text(dir.path() / "CUT.MAC", cut);
  const auto exported = run_program(LUXO_BINARY, {"--export=-", dir.file("CUT.MAC")});
  EXPECT_EQ(exported.status, 0) << exported.err;
  const std::string header = "P4\n576 720\n";
  ASSERT_EQ(exported.out.compare(0, header.size(), header), 0);
  const std::string bits = exported.out.substr(header.size());
  ASSERT_EQ(bits.size(), 720u * 72);
  // In PBM 1 is black: white to row 50's twentieth byte, black after.
  EXPECT_EQ(bits.find_first_not_of('\0'), 50u * 72 + 20);
  EXPECT_EQ(bits.find_first_not_of('\xff', 50 * 72 + 20), std::string::npos);

  // The viewer shows the same, alone or after a picture whose bytes are
  // still in its file buffer.
  const auto screen = [&](const std::string& snaps, const std::vector<std::string>& keys_files) {
    std::vector<std::string> args = {"--display=headless", "--mount=C:" + dir.str(),
                                     "--snap-dir=" + dir.file(snaps), keys_files[0]};
    args.insert(args.end(), keys_files.begin() + 1, keys_files.end());
    const auto run = run_program(LUXO_BINARY, args);
    EXPECT_EQ(run.status, 0) << run.err;
  };
  fs::copy_file(k_rings, dir.path() / "RINGS.MAC");
  screen("alone", {"--keys=Snap Esc", dir.file("CUT.MAC")});
  screen("after", {"--keys=Space Snap Esc", dir.file("RINGS.MAC"), dir.file("CUT.MAC")});
  const auto alone = test_support::read_bytes(dir.path() / "alone/0001.vram");
  ASSERT_FALSE(alone.empty());
  EXPECT_TRUE(alone == test_support::read_bytes(dir.path() / "after/0001.vram"));
}

}  // namespace
