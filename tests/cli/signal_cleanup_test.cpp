// The batch modes killed by a signal in the middle of writing their output
// leave neither the output nor their hidden temporary file behind. The
// signal is sent by strace at the program's first write to the temporary
// file, so it arrives while the file is half made, every time; and to
// parallel batches while their workers make files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/tools.h"

namespace {

using test_support::read_bytes;
using test_support::run_program;
using test_support::TempDir;

extern "C" char** environ;

std::vector<std::string> entries_of(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(SignalCleanup, ASignalMidWriteLeavesNoTemporaryFile) {
  LUXO_REQUIRE_TOOL(test_support::have_tool("strace"), "strace");
  TempDir input;
  std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/converter/house.txt",
                             input.path() / "house.txt");
  std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/RINGS.MAC", input.path() / "RINGS.MAC");
  const struct {
    std::string name;
    std::string binary;
    std::vector<std::string> args;  // the output folder is appended to the last one
  } programs[] = {
      {"luxo --export", LUXO_BINARY, {(input.path() / "RINGS.MAC").string(), "--export="}},
      {"vorn --convert", VORN_BINARY, {"--convert", (input.path() / "house.txt").string(), ""}},
  };
  const std::string output_names[] = {"out.png", "OUT.MAC"};
  for (const char* signal_name : {"TERM", "INT", "HUP"}) {
    for (std::size_t p = 0; p < std::size(programs); ++p) {
      const auto& program = programs[p];
      SCOPED_TRACE(program.name + " SIG" + signal_name);
      TempDir out;
      const std::string inject = std::string("inject=pwrite64:signal=") + signal_name + ":when=1";
      std::vector<std::string> args = {"strace",         "-f", "-o",   "/dev/null",   "-e",
                                       "trace=pwrite64", "-e", inject, program.binary};
      args.insert(args.end(), program.args.begin(), program.args.end());
      args.back() += (out.path() / output_names[p]).string();
      const auto result = run_program("/usr/bin/env", args);
      EXPECT_NE(result.status, 0) << result.err;
      EXPECT_EQ(entries_of(out.path()), std::vector<std::string>{}) << result.err;
    }
  }
}

// Starts binary with args (output to /dev/null, env added to the test's
// own), waits until dir holds more than `entries` entries and sends the
// signal. Killed: the program ended by it; finished: it had ended by
// itself (exit status 0) before the signal came.
enum class Ending { killed, finished, other };

Ending signalled_when_busy(const std::string& binary, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::filesystem::path& dir,
                           std::size_t entries, int signal_number) {
  std::vector<std::string> argv_strings{binary};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings(env);
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& entry : env_strings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The signals at their defaults, as a shell would start the program.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, s);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, binary.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return Ending::other;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::error_code ec;
  while (std::chrono::steady_clock::now() < give_up) {
    std::size_t now = 0;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
      ++now;
    if (now > entries) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(pid, signal_number);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == signal_number) return Ending::killed;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Ending::finished;
  return Ending::other;
}

// A parallel batch of many files, signalled as soon as its workers have
// made their first file: whatever it had made is either complete or gone,
// with temporary files that have no name (O_TMPFILE) and with named ones,
// for new outputs and for ones replacing files that are there (--force),
// which stay whole until replaced.
TEST(SignalCleanup, ASignalToAParallelBatchLeavesNoTemporaryFile) {
  constexpr int k_files = 600;
  TempDir input;
  std::vector<std::string> pictures;
  std::vector<std::string> texts;
  for (int i = 0; i < k_files; ++i) {
    pictures.push_back((input.path() / ("P" + std::to_string(1000 + i) + ".MAC")).string());
    std::filesystem::copy_file(std::string(SAMPLES_DIR) + "/RINGS.MAC", pictures.back());
    texts.push_back((input.path() / ("A" + std::to_string(1000 + i) + ".TXT")).string());
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/converter/house.txt", texts.back());
  }
  struct Batch {
    std::string name;
    std::string binary;
    std::vector<std::string> args;  // the output folder is appended to the first one
    const std::vector<std::string>& inputs;
  };
  const Batch batches[] = {
      {"luxo --export-dir", LUXO_BINARY, {"--export-dir=", "--format=pbm"}, pictures},
      {"vorn --convert --out-dir", VORN_BINARY, {"--out-dir=", "--convert"}, texts},
  };
  const struct {
    const char* name;
    int number;
  } signals[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
  // A run may end before its signal comes, on a fast machine; most do not.
  int killed = 0;
  int runs = 0;
  for (const Batch& batch : batches) {
    // The outputs of a whole run, to tell complete files.
    TempDir whole;
    std::vector<std::string> args = batch.args;
    args.front() += whole.str();
    args.insert(args.end(), batch.inputs.begin(), batch.inputs.end());
    ASSERT_EQ(run_program(batch.binary, args).status, 0) << batch.name;
    for (const bool named : {false, true}) {
      const std::vector<std::string> env =
          named ? std::vector<std::string>{"LUXO_NAMED_TEMPORARIES=1"} : std::vector<std::string>{};
      for (const bool force : {false, true}) {
        for (const auto& sig : signals) {
          SCOPED_TRACE(batch.name + (named ? " named" : " unnamed") + (force ? " --force " : " ") +
                       sig.name);
          TempDir out;
          std::vector<std::string> run_args = batch.args;
          run_args.front() += out.str();
          if (force) {
            run_args.push_back("--force");
            for (const auto& entry : std::filesystem::directory_iterator(whole.path()))
              test_support::write_text(out.path() / entry.path().filename(), "old");
          }
          run_args.insert(run_args.end(), batch.inputs.begin(), batch.inputs.end());
          const std::size_t before = force ? k_files : 0;
          const Ending ending =
              signalled_when_busy(batch.binary, run_args, env, out.path(), before, sig.number);
          ASSERT_NE(ending, Ending::other);
          killed += ending == Ending::killed;
          ++runs;
          for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
            const std::string name = entry.path().filename().string();
            ASSERT_NE(name[0], '.') << name << " is left";
            const auto bytes = read_bytes(entry.path());
            if (force && bytes == std::vector<unsigned char>{'o', 'l', 'd'}) continue;
            ASSERT_TRUE(bytes == read_bytes(whole.path() / name)) << name << " is not whole";
          }
        }
      }
    }
  }
  EXPECT_GT(killed, runs / 2);
}

// Standard output a pipe whose reader has gone: the write to it raises
// SIGPIPE, which ends the program as before, but only after the files it
// had begun are removed: here the two that --force had made to replace
// A.MAC and B.MAC, one at a time before the output to the pipe.
TEST(SignalCleanup, ABrokenPipeOnStandardOutputLeavesNoTemporaryFile) {
  TempDir input;
  std::vector<std::string> texts;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    texts.push_back(input.file(name));
    std::filesystem::copy_file(std::string(TEST_DATA_DIR) + "/converter/house.txt", texts.back());
  }
  TempDir out;
  const std::string a = out.file("A.MAC");
  const std::string b = out.file("B.MAC");
  ASSERT_EQ(run_program(VORN_BINARY, {"--convert", "--quiet", texts[0], a, texts[1], b}).status, 0);
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporaries" : "unnamed temporaries");
    std::vector<std::string> argv_strings = {VORN_BINARY, "--convert", "--quiet", "--force",
                                             "--jobs=1",  texts[0],    a,         texts[1],
                                             b,           texts[2],    "-"};
    std::vector<char*> argv;
    for (auto& arg : argv_strings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings;
    if (named) env_strings.emplace_back("LUXO_NAMED_TEMPORARIES=1");
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& entry : env_strings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    ::close(pipe_ends[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, argv_strings[0].c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipe_ends[1]);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    auto entries = entries_of(out.path());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"A.MAC", "B.MAC"}));
  }
}

}  // namespace
