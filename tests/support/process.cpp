/*
 * Runs programs for tests and handles the small files those runs need. Runs whose output goes to
 * files end in run_with_stdin, which spawns the child with its three standard streams redirected,
 * waits for it and reads the output back. A run on a terminal instead forks onto a pseudo-terminal
 * and collects what arrives there before it waits. TempDir gives each file-based run its own
 * folder, which must outlive the child that uses it.
 */
#include "process.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

namespace test_support {
namespace {

RunResult run_with_stdin(const std::string& binary, const std::vector<std::string>& args,
                         const std::string& stdin_path, const std::vector<std::string>& env) {
  RunResult result;
  // Holds the captured output until the return, by which time both files have been copied into
  // result.
  TempDir io;
  const std::string out_path = (io.path() / "out").string();
  const std::string err_path = (io.path() / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's streams are files, not pipes, so it can write much to both without blocking on a
  // reader.
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> argv_strings{binary};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  // The pointers refer into argv_strings, so that vector must be complete first: a later insertion
  // could move the strings and leave the pointers dangling. The same holds for envp below.
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  env_strings.insert(env_strings.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  // A failed spawn returns the default result: status -1 and no output.
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return result;
  }
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // A child ended by a signal keeps status -1, but what it wrote is still read.
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  result.out = read_text(out_path);
  result.err = read_text(err_path);
  return result;
}

}  // namespace

RunResult run_program(const std::string& binary, const std::vector<std::string>& args,
                      const std::vector<std::string>& env) {
  return run_with_stdin(binary, args, "/dev/null", env);
}

RunResult run_program_with_input(const std::string& binary, const std::vector<std::string>& args,
                                 const std::string& stdin_bytes,
                                 const std::vector<std::string>& env) {
  // Stays alive until run_with_stdin has waited for the child, so the input file is there for the
  // whole run.
  TempDir input;
  const auto path = input.path() / "stdin";
  write_text(path, stdin_bytes);
  return run_with_stdin(binary, args, path.string(), env);
}

TempDir::TempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("luxo-test-" + std::to_string(rd()));
    std::error_code ec;
    // True only when this call made the folder. A name already taken gives false and another
    // number is tried, so the destructor removes nothing that was there before.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  std::abort();
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened gives an empty string, the same as an empty file.
  text << in.rdbuf();
  return text.str();
}

std::vector<unsigned char> read_bytes(const std::filesystem::path& path) {
  const std::string text = read_text(path);
  return std::vector<unsigned char>(text.begin(), text.end());
}

void write_bytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> snapshot_lines(const std::filesystem::path& txt) {
  std::vector<std::string> lines;
  // A newline at the end adds no empty line: "a\nb\n" gives two lines, and an empty file none.
  std::istringstream in(read_text(txt));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

RunResult run_reporting_libraries(const std::string& binary, const std::vector<std::string>& args) {
  return run_program(binary, args, {"LD_DEBUG=libs"});
}

std::string with_dir(std::string arg, const std::string& dir) {
  // Replaces the first "{dir}" only, 5 being its length: "C:{dir}" with "/tmp/x" becomes
  // "C:/tmp/x". Without one, arg comes back unchanged.
  if (const auto at = arg.find("{dir}"); at != std::string::npos) arg.replace(at, 5, dir);
  return arg;
}

std::pair<int, std::string> run_with_stderr_on_terminal(std::vector<std::string> args) {
  int master = -1;
  // The child starts with the new terminal as descriptors 0, 1 and 2; the parent gets the other
  // end in master.
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return {-1, ""};
  if (pid == 0) {
    // Descriptors 0 and 1 are moved off the terminal, so what the parent reads comes from
    // descriptor 2.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    // execv returns only on failure, and then _exit ends the child with 127 without running the
    // exit handlers it shares with the test.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  std::string err;
  char chunk[4096];
  // Reads before waiting, since a child that fills the terminal's buffer would block and never
  // exit. On Linux the read fails once the child's side is closed, which ends the loop as an end
  // of file would.
  for (ssize_t got; (got = ::read(master, chunk, sizeof chunk)) > 0;) err.append(chunk, got);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

}  // namespace test_support
