// The batch modes' options for runs by hand and in scripts: --jobs (how
// many files at once), --quiet (errors only), the last line of a run in
// which files failed, and the hint for UTF-8 text read as bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::run_program;
using test_support::TempDir;

const std::string k_rings = std::string(SAMPLES_DIR) + "/RINGS.MAC";
const std::string k_house = std::string(TEST_DATA_DIR) + "/converter/house.txt";
// The sanitizer build's leak check cannot work under ptrace.
const std::string k_no_leak_check = "ASAN_OPTIONS=detect_leaks=0";

// Copies of a file as NAME0.EXT ... in dir.
std::vector<std::string> copies(const TempDir& dir, const std::string& file, int count,
                                const std::string& ext) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.push_back(dir.file("F" + std::to_string(i) + ext));
    fs::copy_file(file, names.back());
  }
  return names;
}

// The threads a run starts, counted by strace: the thread that runs
// main is one of the workers, so N workers start N - 1.
int threads_started(const std::string& cpus, const std::string& binary,
                    const std::vector<std::string>& args) {
  TempDir log;
  std::vector<std::string> command = {
      k_no_leak_check,      "taskset", "-c", cpus, "strace", "-f", "-o", log.file("t"), "-e",
      "trace=clone,clone3", binary};
  command.insert(command.end(), args.begin(), args.end());
  const auto run = run_program("/usr/bin/env", command);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string trace = read_text(log.file("t"));
  int started = 0;
  for (std::size_t at = 0; (at = trace.find('\n', at)) != std::string::npos; ++at) {
    const std::size_t begin = trace.rfind('\n', at - 1);
    const std::string line = trace.substr(begin == std::string::npos ? 0 : begin + 1, at - begin);
    if (line.find("clone(") != std::string::npos || line.find("clone3(") != std::string::npos)
      ++started;
  }
  return started;
}

// The default is the CPUs that the process may run on (taskset), not the
// machine's; --jobs=N starts at most N workers, 1 none besides main.
TEST(BatchOptions, JobsFollowTheCpusTheProcessMayUse) {
  LUXO_REQUIRE_TOOL(test_support::have_tool("strace"), "strace");
  LUXO_REQUIRE_TOOL(test_support::have_tool("taskset"), "taskset");
  TempDir in;
  const auto pictures = copies(in, k_rings, 8, ".MAC");
  const auto texts = copies(in, k_house, 8, ".txt");
  const struct {
    const char* name;
    std::string binary;
    std::vector<std::string> args;  // the files follow
    const std::vector<std::string>& files;
  } modes[] = {
      {"--export-dir", LUXO_BINARY, {"--export-dir={dir}", "--format=pbm"}, pictures},
      {"--contact-sheet", LUXO_BINARY, {"--contact-sheet={dir}/sheet.png"}, pictures},
      {"--convert", VORN_BINARY, {"--convert", "--out-dir={dir}"}, texts},
  };
  const struct {
    const char* cpus;
    const char* jobs;  // nothing: the default
    int started;
  } cases[] = {
      {"0", nullptr, 0}, {"0,1", nullptr, 1}, {"0", "--jobs=3", 2}, {"0,1", "--jobs=1", 0}};
  const bool two_cpus = run_program("/usr/bin/taskset", {"-c", "0,1", "/bin/true"}).status == 0;
  for (const auto& mode : modes) {
    for (const auto& c : cases) {
      if (!two_cpus && std::string(c.cpus) == "0,1") continue;
      SCOPED_TRACE(std::string(mode.name) + " on CPUs " + c.cpus + " " +
                   (c.jobs ? c.jobs : "(default)"));
      TempDir out;
      std::vector<std::string> args;
      for (const std::string& arg : mode.args)
        args.push_back(test_support::with_dir(arg, out.str()));
      if (c.jobs) args.push_back(c.jobs);
      args.insert(args.end(), mode.files.begin(), mode.files.end());
      EXPECT_EQ(threads_started(c.cpus, mode.binary, args), c.started);
    }
  }
}

// Under a low limit on open files (ulimit -n 20) a batch of many jobs at
// once writes every file, new and replaced, as one at a time would: each
// job holds its input and its output's temporary file open.
TEST(BatchOptions, ALowLimitOnOpenFilesFailsNoFile) {
  TempDir in;
  const auto pictures = copies(in, k_rings, 40, ".MAC");
  const auto texts = copies(in, k_house, 40, ".txt");
  const struct {
    const char* name;
    std::string binary;
    std::vector<std::string> args;  // the files follow
    const std::vector<std::string>& files;
    const char* extension;
  } modes[] = {
      {"--export-dir", LUXO_BINARY, {"--export-dir={dir}"}, pictures, ".png"},
      {"--convert", VORN_BINARY, {"--convert", "--out-dir={dir}"}, texts, ".MAC"},
  };
  for (const auto& mode : modes) {
    TempDir out;
    // Written new, then replaced.
    for (const bool force : {false, true}) {
      SCOPED_TRACE(std::string(mode.name) + (force ? " --force" : ""));
      std::vector<std::string> args = {"-c", "ulimit -n 20 && exec \"$0\" \"$@\"", mode.binary,
                                       "--jobs=16", "--quiet"};
      if (force) args.push_back("--force");
      for (const std::string& arg : mode.args)
        args.push_back(test_support::with_dir(arg, out.str()));
      args.insert(args.end(), mode.files.begin(), mode.files.end());
      const auto run = run_program("/bin/sh", args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), {}), 40);
    }
  }
}

TEST(BatchOptions, BadJobsAreUsageErrors) {
  TempDir out;
  for (const char* jobs : {"--jobs=0", "--jobs=-1", "--jobs=2x", "--jobs=1025", "--jobs="}) {
    SCOPED_TRACE(jobs);
    for (const auto& [binary, first] :
         {std::pair{std::string(LUXO_BINARY), "--export-dir=" + out.str()},
          std::pair{std::string(VORN_BINARY), std::string("--convert")}}) {
      const auto run = run_program(
          binary, {first, jobs, binary == LUXO_BINARY ? k_rings : k_house, out.file("A.MAC")});
      EXPECT_EQ(run.status, 2) << run.err;
      // Both programs read --jobs with the same code and say the same; an
      // empty value is refused before, as for any option that takes one.
      const std::string program = binary == LUXO_BINARY ? "luxo: " : "vorn: ";
      EXPECT_EQ(run.err,
                program +
                    (std::string(jobs) == "--jobs="
                         ? std::string("option --jobs needs a value (--jobs=...)")
                         : "bad " + std::string(jobs) + " (use a whole number from 1 to 1024)") +
                    "\n");
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
  }
  const auto stray = run_program(LUXO_BINARY, {"--jobs=2", k_rings});
  EXPECT_EQ(stray.status, 2);
  EXPECT_NE(stray.err.find("--jobs needs a batch mode"), std::string::npos) << stray.err;
}

// A converter batch in which files failed ends, after their messages, with
// the line that counts them, as the viewer's export does.
TEST(BatchOptions, AConverterBatchSaysHowManyFailed) {
  TempDir dir;
  const auto texts = copies(dir, k_house, 3, ".txt");
  std::vector<std::string> args = {"--convert", "--out-dir=" + dir.file("out"),
                                   texts[0],    dir.file("missing.txt"),
                                   texts[1],    texts[2]};
  const auto run = run_program(VORN_BINARY, args);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vorn: " + dir.file("missing.txt") +
                         ": no such file or directory\nvorn: 3 of 4 converted, 1 failed\n");
  // All converted: no such line.
  const auto fine =
      run_program(VORN_BINARY, {"--convert", "--out-dir=" + dir.file("more"), texts[0], texts[1]});
  EXPECT_EQ(fine.status, 0) << fine.err;
  EXPECT_EQ(fine.err, "");
}

// A replacement that cannot be put in place (its rename fails) is the
// failure of the job that wrote it, and a job refused for the same output
// keeps its own message.
TEST(BatchOptions, AFailedReplacementFailsOnlyItsOwnJob) {
  LUXO_REQUIRE_TOOL(test_support::have_tool("strace"), "strace");
  TempDir dir;
  fs::create_directories(dir.path() / "a");
  fs::create_directories(dir.path() / "b");
  const struct {
    const char* name;
    std::string binary;
    std::string input;
    std::vector<std::string> args;  // the two inputs follow
    std::string output;
    std::string refusal;
  } modes[] = {
      {"--export-dir",
       LUXO_BINARY,
       k_rings,
       {"--export-dir=" + dir.file("out")},
       dir.file("out/X.png"),
       "luxo: " + dir.file("out/X.png") + ": already written by this run for " +
           dir.file("a/X.MAC")},
      {"--convert",
       VORN_BINARY,
       k_house,
       {"--convert", "--quiet", "--out-dir=" + dir.file("out")},
       dir.file("out/X.MAC"),
       "vorn: " + dir.file("out/X.MAC") + ": already written by this run"},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    fs::copy_file(mode.input, dir.file("a/X.MAC"), fs::copy_options::overwrite_existing);
    fs::copy_file(mode.input, dir.file("b/X.MAC"), fs::copy_options::overwrite_existing);
    std::vector<std::string> args = mode.args;
    args.push_back(dir.file("a/X.MAC"));
    const auto first = run_program(mode.binary, args);
    ASSERT_EQ(first.status, 0) << first.err;
    const auto old = test_support::read_bytes(mode.output);
    std::vector<std::string> command = {k_no_leak_check,
                                        "strace",
                                        "-f",
                                        "-o",
                                        "/dev/null",
                                        "-e",
                                        "trace=rename",
                                        "-e",
                                        "inject=rename:error=EACCES",
                                        mode.binary,
                                        "--force"};
    command.insert(command.end(), args.begin(), args.end());
    command.push_back(dir.file("b/X.MAC"));
    const auto run = run_program("/usr/bin/env", command);
    EXPECT_EQ(run.status, 1);
    const std::string program = mode.binary == LUXO_BINARY ? "luxo: " : "vorn: ";
    const std::string count =
        mode.binary == LUXO_BINARY ? "0 of 2 exported, 2 failed" : "0 of 2 converted, 2 failed";
    EXPECT_EQ(run.err, program + mode.output + ": permission denied\n" + mode.refusal + "\n" +
                           program + count + "\n");
    EXPECT_EQ(test_support::read_bytes(mode.output), old);
    fs::remove_all(dir.path() / "out");
  }
}

// --quiet leaves out warnings and progress; errors and the failed count
// stay.
TEST(BatchOptions, QuietKeepsOnlyErrors) {
  TempDir dir;
  // Cut short: a picture, and a warning that its data ends early.
  std::string cut = read_text(k_rings);
  cut.resize(cut.size() / 2);
  test_support::write_text(dir.path() / "CUT.MAC", cut);
  // Long lines and high bytes: warnings of the converter.
  std::string art;
  for (int i = 0; i < 200; ++i) art += std::string(300, 'x') + "\xe9\r\n";
  test_support::write_text(dir.path() / "wide.txt", art);
  // Another format: a contact sheet's warning.
  test_support::write_text(dir.path() / "photo.png",
                           std::string("\x89PNG\r\n\x1a\n") + std::string(600, 'p'));
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string errors;  // what --quiet still says
  } cases[] = {
      {"luxo --export", {LUXO_BINARY, "--export=" + dir.file("cut.pbm"), dir.file("CUT.MAC")}, ""},
      {"luxo --export-dir",
       {LUXO_BINARY, "--export-dir=" + dir.file("pngs"), dir.file("CUT.MAC"), dir.file("NO.MAC")},
       "luxo: " + dir.file("NO.MAC") +
           ": no such file or directory\r\nluxo: 1 of 2 exported, 1 failed\r\n"},
      {"luxo --contact-sheet",
       {LUXO_BINARY, "--contact-sheet=" + dir.file("sheet.png"), dir.file("CUT.MAC"),
        dir.file("photo.png")},
       ""},
      {"vorn --convert",
       {VORN_BINARY, "--convert", "--out-dir=" + dir.file("macs"), dir.file("wide.txt"),
        dir.file("none.txt")},
       "vorn: " + dir.file("none.txt") +
           ": no such file or directory\r\nvorn: 1 of 2 converted, 1 failed\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto loud = c.args;
    const auto [loud_status, loud_err] = test_support::run_with_stderr_on_terminal(loud);
    EXPECT_NE(loud_err, c.errors) << "no warning or progress to leave out";
    auto quiet = c.args;
    quiet.insert(quiet.begin() + 1, "--quiet");
    for (const auto& entry : fs::directory_iterator(dir.path()))
      if (entry.is_directory() || entry.path().extension() == ".pbm" ||
          entry.path().filename() == "sheet.png")
        fs::remove_all(entry.path());
    const auto [status, err] = test_support::run_with_stderr_on_terminal(quiet);
    EXPECT_EQ(status, loud_status);
    EXPECT_EQ(err, c.errors);
  }
  // Progress of a long export on a terminal is left out too.
  std::vector<std::string> many = {LUXO_BINARY, "--quiet", "--export-dir=" + dir.file("many")};
  for (int i = 0; i < 21; ++i) {
    many.push_back(dir.file("P" + std::to_string(i) + ".MAC"));
    fs::copy_file(k_rings, many.back());
  }
  const auto [status, err] = test_support::run_with_stderr_on_terminal(many);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "");
}

// Bytes of 128 or more are folded to seven bits without --charset; when
// they are UTF-8 the warning says which option reads them.
TEST(BatchOptions, UTF8TextReadAsBytesSuggestsTheCharset) {
  TempDir dir;
  const std::string hint = "; the file looks like UTF-8: try --charset=utf-8";
  const struct {
    const char* name;
    std::string text;
    bool hinted;
  } cases[] = {
      {"UTF-8 box drawing", "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\r\nabc\r\n", true},
      {"UTF-8 accents", "caf\xc3\xa9\r\n", true},
      // Read in pieces of 64 KiB: a character across two of them.
      {"a character across pieces", std::string(65535, 'a') + "\xc3\xa9\r\n", true},
      {"code page 437 blocks", "\xdb\xdb\xb0\xb1\r\n", false},
      {"a character cut short at the end", "caf\xc3\xa9\xe2\x94", false},
      {"an overlong slash",
       "a\xc0\xaf"
       "b\r\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::write_text(dir.path() / "art.txt", c.text);
    for (const bool from_stdin : {false, true}) {
      SCOPED_TRACE(from_stdin ? "standard input" : "file");
      fs::remove(dir.path() / "ART.MAC");
      const auto run =
          from_stdin
              ? test_support::run_program_with_input(
                    VORN_BINARY, {"--convert", "-", dir.file("ART.MAC")}, c.text)
              : run_program(VORN_BINARY, {"--convert", dir.file("art.txt"), dir.file("ART.MAC")});
      EXPECT_EQ(run.status, 0) << run.err;
      // The hint ends the line of the folded bytes.
      const std::size_t folded = run.err.find("to seven bits");
      ASSERT_NE(folded, std::string::npos) << run.err;
      const std::string line = run.err.substr(folded, run.err.find('\n', folded) - folded);
      EXPECT_EQ(line, "to seven bits" + std::string(c.hinted ? hint : "")) << run.err;
    }
  }
}

}  // namespace
