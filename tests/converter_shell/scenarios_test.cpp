// The built converter end to end: one table of scenarios, each a set of
// files, a key script and arguments, checked through the snapshots of the
// headless display.
#include <gtest/gtest.h>

#include "scenario.h"

namespace shell_test {

void PrintTo(const Scenario& scenario, std::ostream* os) {
  *os << scenario.name;
}

namespace {

std::vector<Scenario> all_scenarios() {
  std::vector<Scenario> all = menu_scenarios();
  const std::vector<Scenario> more = run_scenarios();
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

class ShellScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(ShellScenario, Runs) {
  const Scenario& scenario = GetParam();
  ShellRun run;
  if (scenario.setup) scenario.setup(run);
  std::vector<std::string> args;
  std::vector<std::string> platform_args;
  for (const std::string& arg : scenario.args) {
    (arg.rfind("--", 0) == 0 ? platform_args : args).push_back(arg);
  }
  run.run(scenario.keys, args, platform_args);
  ASSERT_NE(run.result.status, -1) << "vorn did not exit normally: " << run.result.err;
  // In the sanitizer build a fault is a report on stderr.
  EXPECT_EQ(run.result.err.find("Sanitizer"), std::string::npos) << run.result.err;
  EXPECT_EQ(run.result.err.find("runtime error"), std::string::npos) << run.result.err;
  scenario.check(run);
}

INSTANTIATE_TEST_SUITE_P(Vorn, ShellScenario, ::testing::ValuesIn(all_scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

// --version shows the version that the banner and the menu show.
TEST(VornCli, VersionIsTheConfiguredOne) {
  const auto run = test_support::run_program(VORN_BINARY, {"--version"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "vorn 1.00\n");
}

}  // namespace
}  // namespace shell_test
