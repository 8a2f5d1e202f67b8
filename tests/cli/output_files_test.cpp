// How the batch modes make their output files: the mode the umask gives,
// a file-size limit, how many folder operations an output takes and how
// replaced files are flushed. Each runs with unnamed temporary files
// (O_TMPFILE, where the file system has them) and with named ones
// (LUXO_NAMED_TEMPORARIES=1), the way of file systems without.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::read_text;
using test_support::run_program;
using test_support::TempDir;

const std::vector<std::string> k_unnamed = {};
const std::vector<std::string> k_named = {"LUXO_NAMED_TEMPORARIES=1"};
// For runs under strace, for env(1): the sanitizer build's leak check
// cannot work under ptrace.
const std::string k_no_leak_check = "ASAN_OPTIONS=detect_leaks=0";

std::vector<std::string> entries_of(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A batch of both programs over `count` inputs made in `input`; the output
// folder goes into the first argument.
struct Batch {
  std::string name;
  std::string binary;
  std::vector<std::string> args;

  std::vector<std::string> into(const std::string& out) const {
    std::vector<std::string> with = args;
    with.front() += out;
    return with;
  }
};

std::vector<Batch> batches(const TempDir& input, int count) {
  Batch pictures{"luxo --export-dir", LUXO_BINARY, {"--export-dir=", "--format=pbm"}};
  Batch texts{"vorn --convert --out-dir", VORN_BINARY, {"--out-dir=", "--convert"}};
  for (int i = 0; i < count; ++i) {
    const std::string stem = std::to_string(1000 + i);
    fs::copy_file(std::string(SAMPLES_DIR) + "/RINGS.MAC", input.path() / ("P" + stem + ".MAC"));
    pictures.args.push_back(input.file("P" + stem + ".MAC"));
    fs::copy_file(std::string(TEST_DATA_DIR) + "/converter/house.txt",
                  input.path() / ("A" + stem + ".TXT"));
    texts.args.push_back(input.file("A" + stem + ".TXT"));
  }
  return {pictures, texts};
}

// Runs a program through the shell after `setup` (umask, ulimit).
test_support::RunResult run_after(const std::string& setup, const std::string& binary,
                                  const std::vector<std::string>& args,
                                  const std::vector<std::string>& env) {
  std::vector<std::string> shell_args = {"-c", setup + "; exec \"$0\" \"$@\"", binary};
  shell_args.insert(shell_args.end(), args.begin(), args.end());
  return run_program("/bin/sh", shell_args, env);
}

// Parallel workers made files of mode 0666 now and then, when the umask
// was set to 0 and back around each file: many runs, every file checked.
TEST(OutputFiles, EveryOutputHasTheModeTheUmaskGives) {
  TempDir input;
  const auto programs = batches(input, 200);
  const struct {
    const char* umask;
    fs::perms mode;
    int runs;
  } cases[] = {
      {"022", fs::perms(0644), 6},
      {"077", fs::perms(0600), 2},
      {"002", fs::perms(0664), 2},
  };
  for (const Batch& batch : programs) {
    for (const auto* env : {&k_unnamed, &k_named}) {
      for (const auto& c : cases) {
        for (int run = 0; run < c.runs; ++run) {
          SCOPED_TRACE(batch.name + (env == &k_named ? " named" : " unnamed") + " umask " +
                       c.umask);
          TempDir out;
          const auto result =
              run_after(std::string("umask ") + c.umask, batch.binary, batch.into(out.str()), *env);
          ASSERT_EQ(result.status, 0) << result.err;
          int wrong = 0;
          for (const auto& entry : fs::directory_iterator(out.path())) {
            if ((fs::status(entry.path()).permissions() & fs::perms::all) != c.mode) ++wrong;
          }
          ASSERT_EQ(wrong, 0);
        }
      }
    }
  }
}

// The umask is the process's, shared by its threads: it is never changed,
// so that no thread can see another's setting.
TEST(OutputFiles, TheUmaskIsNeverSet) {
  LUXO_REQUIRE_TOOL(test_support::have_tool("strace"), "strace");
  TempDir input;
  TempDir log;
  for (const Batch& batch : batches(input, 20)) {
    for (const auto* env : {&k_unnamed, &k_named}) {
      SCOPED_TRACE(batch.name + (env == &k_named ? " named" : " unnamed"));
      TempDir out;
      std::vector<std::string> args = {k_no_leak_check,   "strace", "-f",          "-o",
                                       log.file("umask"), "-e",     "trace=umask", batch.binary};
      const auto rest = batch.into(out.str());
      args.insert(args.end(), rest.begin(), rest.end());
      const auto result = run_program("/usr/bin/env", args, *env);
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(read_text(log.file("umask")).find("umask("), std::string::npos)
          << read_text(log.file("umask"));
    }
  }
}

// A write past the limit of `ulimit -f 20` (20 blocks; a PBM is 51,851 bytes)
// ended the program with SIGXFSZ and left its temporary file. It is a
// write error: a message, status 1, nothing left, an old file kept.
TEST(OutputFiles, AFileSizeLimitIsAnErrorThatLeavesNothing) {
  const std::string rings = std::string(SAMPLES_DIR) + "/RINGS.MAC";
  const std::string house = std::string(TEST_DATA_DIR) + "/converter/house.txt";
  const struct {
    const char* name;
    std::string binary;
    std::vector<std::string> args;  // {dir} is the output folder
    const char* shown;              // the path in the message
    bool old_file;                  // {dir}/OUT.pbm is there before
  } cases[] = {
      {"luxo --export", LUXO_BINARY, {"--export={dir}/OUT.pbm", rings}, "{dir}/OUT.pbm", false},
      {"luxo --export --force",
       LUXO_BINARY,
       {"--export={dir}/OUT.pbm", "--force", rings},
       "{dir}/OUT.pbm",
       true},
      {"luxo --export-dir",
       LUXO_BINARY,
       {"--export-dir={dir}", "--format=pbm", rings, std::string(SAMPLES_DIR) + "/WAVES.MAC"},
       "{dir}/RINGS.pbm",
       false},
      {"vorn --convert",
       VORN_BINARY,
       {"--convert", house, "{dir}/OUT.pbm"},
       "{dir}/OUT.pbm",
       false},
      {"vorn --convert --force",
       VORN_BINARY,
       {"--convert", "--force", house, "{dir}/OUT.pbm", house, "{dir}/TWO.pbm"},
       "{dir}/OUT.pbm",
       true},
  };
  for (const auto& c : cases) {
    for (const auto* env : {&k_unnamed, &k_named}) {
      SCOPED_TRACE(std::string(c.name) + (env == &k_named ? " named" : " unnamed"));
      TempDir out;
      if (c.old_file) test_support::write_text(out.path() / "OUT.pbm", "old");
      std::vector<std::string> args;
      for (const std::string& arg : c.args) args.push_back(test_support::with_dir(arg, out.str()));
      const auto result = run_after("ulimit -f 20", c.binary, args, *env);
      EXPECT_EQ(result.status, 1) << result.err;
      EXPECT_NE(result.err.find(test_support::with_dir(c.shown, out.str()) + ": file too large"),
                std::string::npos)
          << result.err;
      if (c.old_file) {
        EXPECT_EQ(entries_of(out.path()), std::vector<std::string>{"OUT.pbm"});
        EXPECT_EQ(read_text(out.path() / "OUT.pbm"), "old");
      } else {
        EXPECT_EQ(entries_of(out.path()), std::vector<std::string>{});
      }
    }
  }
  // Standard output too: a message, not the signal.
  TempDir out;
  const auto result = run_after("ulimit -f 20; exec >" + out.file("OUT.pbm"), LUXO_BINARY,
                                {"--export=-", rings}, k_unnamed);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("standard output: file too large"), std::string::npos) << result.err;
}

// The system calls of a run, one a line, from strace.
std::vector<std::string> traced_calls(const std::string& binary,
                                      const std::vector<std::string>& args,
                                      const std::string& calls, const std::string& log) {
  std::vector<std::string> strace = {k_no_leak_check,  "strace", "-f", "-qq", "-o", log, "-e",
                                     "trace=" + calls, binary};
  strace.insert(strace.end(), args.begin(), args.end());
  const auto result = run_program("/usr/bin/env", strace);
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> lines;
  std::istringstream text(read_text(log));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::size_t count_of(const std::vector<std::string>& lines, const std::string& call) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
    const std::size_t at = line.find(call + "(");
    return at != std::string::npos && (at == 0 || line[at - 1] == ' ');
  }));
}

bool has_unnamed_files(const std::string& dir) {
#ifdef O_TMPFILE
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
#else
  (void)dir;
  return false;
#endif
}

// Many outputs into one folder are held up by the folder's lock, which each
// operation on its names takes: a new output takes one (linkat of an
// unnamed file), where a temporary file took three (create, link, unlink).
// Replacing outputs (--force) flushes the file system once a batch, not
// each file, and then renames them; the replaced files are whole and no
// temporary file is left.
TEST(OutputFiles, NewOutputsTakeOneFolderOperationAndReplacedOnesOneFlush) {
  LUXO_REQUIRE_TOOL(test_support::have_tool("strace"), "strace");
  constexpr int k_files = 30;
  TempDir input;
  TempDir log;
  if (!has_unnamed_files(log.str())) GTEST_SKIP() << "no O_TMPFILE where the tests run";
  const std::string names =
      "open,openat,creat,link,linkat,unlink,unlinkat,rename,renameat,renameat2,mkdir,mkdirat";
  for (const Batch& batch : batches(input, k_files)) {
    SCOPED_TRACE(batch.name);
    TempDir whole;
    ASSERT_EQ(run_program(batch.binary, batch.into(whole.str())).status, 0);
    TempDir out;
    auto calls = traced_calls(batch.binary, batch.into(out.str()), names, log.file("new"));
    std::vector<std::string> in_out;
    for (const std::string& line : calls) {
      if (line.find(out.str()) != std::string::npos) in_out.push_back(line);
    }
    // The folder check (prepare_folder) makes one unnamed file too.
    EXPECT_EQ(count_of(in_out, "linkat"), static_cast<std::size_t>(k_files));
    EXPECT_EQ(in_out.size(), static_cast<std::size_t>(2 * k_files + 1))
        << "each output: an unnamed file and its link";
    for (const std::string& name : entries_of(whole.path()))
      test_support::write_text(out.path() / name, "old");
    std::vector<std::string> force_args = batch.into(out.str());
    force_args.push_back("--force");
    calls = traced_calls(batch.binary, force_args, "fsync,fdatasync,syncfs,sync,rename",
                         log.file("force"));
    EXPECT_EQ(count_of(calls, "fsync") + count_of(calls, "fdatasync") + count_of(calls, "sync"),
              0u);
    EXPECT_EQ(count_of(calls, "syncfs"), 1u);
    EXPECT_EQ(count_of(calls, "rename"), static_cast<std::size_t>(k_files));
    ASSERT_EQ(entries_of(out.path()), entries_of(whole.path()));
    for (const std::string& name : entries_of(whole.path()))
      EXPECT_TRUE(read_bytes(out.path() / name) == read_bytes(whole.path() / name)) << name;
  }
}

// Where a file system has no unnamed files (O_TMPFILE fails, made so here by
// strace for the output folder), named temporary files are used instead:
// the outputs are the same, new and replacing, and nothing else is left.
TEST(OutputFiles, WithoutUnnamedFilesNamedTemporariesAreUsed) {
  LUXO_REQUIRE_TOOL(test_support::have_tool("strace"), "strace");
  TempDir input;
  TempDir log;
  for (const Batch& batch : batches(input, 10)) {
    SCOPED_TRACE(batch.name);
    TempDir whole;
    ASSERT_EQ(run_program(batch.binary, batch.into(whole.str())).status, 0);
    TempDir out;
    for (const bool force : {false, true}) {
      std::vector<std::string> args = {k_no_leak_check,
                                       "strace",
                                       "-f",
                                       "-qq",
                                       "-o",
                                       log.file("trace"),
                                       "-P",
                                       out.str(),
                                       "-e",
                                       "trace=openat",
                                       "-e",
                                       "inject=openat:error=EOPNOTSUPP",
                                       batch.binary};
      const auto rest = batch.into(out.str());
      args.insert(args.end(), rest.begin(), rest.end());
      if (force) args.push_back("--force");
      const auto result = run_program("/usr/bin/env", args);
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_NE(read_text(log.file("trace")).find("O_TMPFILE"), std::string::npos);
      ASSERT_EQ(entries_of(out.path()), entries_of(whole.path()));
      for (const std::string& name : entries_of(whole.path()))
        EXPECT_TRUE(read_bytes(out.path() / name) == read_bytes(whole.path() / name)) << name;
    }
  }
}

}  // namespace
