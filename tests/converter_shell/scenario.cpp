/*
 * Turns fixed cell positions of the menu screen into strings that scenarios compare, and prepares
 * their input files. Text goes from a Screen through cells() and, except for option values,
 * trimmed(). For conversions batch_picture() supplies the reference: it has a second process
 * convert the same file and returns the bytes.
 */
#include "scenario.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace shell_test {

std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string field(const Screen& s, int row, int column) {
  return trimmed(s.cells(row, column, 32));
}

std::string area(const Screen& s, int row) {
  return trimmed(s.cells(row, 1, 67));
}

// Blanks are kept, as the padding that centres a value is checked too.
std::string option(const Screen& s, int row) {
  return s.cells(row, 69, 11);
}

void expect_fields(const Screen& s, const std::string& f2, const std::string& f3,
                   const std::string& f4) {
  EXPECT_EQ(field(s, 3, 46), f2);
  EXPECT_EQ(field(s, 6, 7), f3);
  EXPECT_EQ(field(s, 6, 46), f4);
}

void expect_menu(const Screen& s) {
  EXPECT_TRUE(s.text_mode()) << s.header;
  EXPECT_EQ(s.cells(2, 2, 23), "F1:  Current Directory:");
}

std::vector<uint8_t> batch_picture(const ShellRun& run, const std::string& input,
                                   const std::string& options) {
  const std::string out = (run.snaps.path() / "BATCH.MAC").string();
  // The cd makes the bare input name resolve on drive C:, while the result goes to the snapshot
  // folder and adds nothing to the drive. Options stay unquoted so that the shell splits them into
  // words.
  const std::string command = "cd '" + run.drive_c.str() +
                              "' && exec '" VORN_BINARY "' --convert " + options + " " + input +
                              " '" + out + "'";
  const auto result = test_support::run_program("/bin/sh", {"-c", command});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto bytes = test_support::read_bytes(out);
  return {bytes.begin(), bytes.end()};
}

void copy_sample(const ShellRun& run, const std::string& sample, const std::string& as) {
  std::filesystem::copy_file(std::filesystem::path(SAMPLES_DIR) / sample, run.drive_c.path() / as);
}

void one_picture(ShellRun& run) {
  run.write("ART.PIC", art_file(57, 80));
}

}  // namespace shell_test
