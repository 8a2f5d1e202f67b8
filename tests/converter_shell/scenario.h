// The scenario table of the converter's end-to-end tests: what each
// scenario sets up, types and checks, with the helpers that read the menu
// screen from a snapshot.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell_run.h"

namespace shell_test {

struct Scenario {
  const char* name;
  std::function<void(ShellRun&)> setup;
  const char* keys;
  std::vector<std::string> args;  // "--..." go to the platform, the rest to vorn
  std::function<void(ShellRun&)> check;
};

// The menu screen, its fields, F1, the options and the help.
std::vector<Scenario> menu_scenarios();
// Preview, conversion, F9 and F10, the view, start-up and odd keys.
std::vector<Scenario> run_scenarios();

// Code page 437 box characters.
inline const std::string k_h2(1, '\xCD');  // double horizontal
inline const std::string k_v2(1, '\xBA');  // double vertical
inline const std::string k_h1(1, '\xC4');

std::string times(const std::string& s, int n);
std::string trimmed(std::string s);
// A file field: 32 cells from its column, trailing blanks dropped.
std::string field(const Screen& s, int row, int column);
// A row of the message area (columns 1 to 67), trailing blanks dropped.
std::string area(const Screen& s, int row);
// An option value: 11 cells from column 69.
std::string option(const Screen& s, int row);
void expect_fields(const Screen& s, const std::string& f2, const std::string& f3,
                   const std::string& f4);
void expect_menu(const Screen& s);

// The picture that `vorn --convert` writes for a file of drive C:, run in
// the drive's folder so that the header records the same name.
std::vector<uint8_t> batch_picture(const ShellRun& run, const std::string& input,
                                   const std::string& options = "");
void copy_sample(const ShellRun& run, const std::string& sample, const std::string& as);

// Most scenarios start with one printer-art file in the root of C:.
void one_picture(ShellRun& run);

}  // namespace shell_test
