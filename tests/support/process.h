// Running a built program from a test: arguments, exit status, output.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct RunResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs binary with args, stdin from /dev/null, extra environment entries
// ("NAME=value") added to the test's own.
RunResult run_program(const std::string& binary, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {});

// The same with stdin_bytes as the program's standard input.
RunResult run_program_with_input(const std::string& binary, const std::vector<std::string>& args,
                                 const std::string& stdin_bytes,
                                 const std::vector<std::string>& env = {});

// Runs args (the program first) with its standard error on a terminal,
// standard input and output /dev/null: its status (-1 when it did not exit
// normally) and what the terminal received.
std::pair<int, std::string> run_with_stderr_on_terminal(std::vector<std::string> args);

// A run under the dynamic loader's report (LD_DEBUG=libs, on stderr) of
// every library it loads, the ones the program opens later included.
RunResult run_reporting_libraries(const std::string& binary, const std::vector<std::string>& args);

// arg with "{dir}" replaced by dir, for tables of command lines that run in
// a test's own folder.
std::string with_dir(std::string arg, const std::string& dir);

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // The path of a file in the folder.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string read_text(const std::filesystem::path& path);
std::vector<unsigned char> read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
void write_text(const std::filesystem::path& path, const std::string& text);

// The lines of a snapshot's .txt file: [0] is the header line, [r] text row r.
std::vector<std::string> snapshot_lines(const std::filesystem::path& txt);

}  // namespace test_support
