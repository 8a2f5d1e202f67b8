// Tests that need an outside tool (tmux, strace, netpbm, ...) skip when it
// is missing, except in CI, where scripts/install-deps.sh installs every
// such tool and a missing one is a failure, so that nothing passes by
// skipping.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace test_support {

// Whether a program of that name is on the PATH.
inline bool have_tool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool running_in_ci() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

}  // namespace test_support

// Skips the test (fails it in CI) when `present` is false.
#define LUXO_REQUIRE_TOOL(present, what)                                          \
  do {                                                                            \
    if (!(present)) {                                                             \
      if (test_support::running_in_ci()) FAIL() << (what) << " is missing in CI"; \
      GTEST_SKIP() << (what) << " is missing";                                    \
    }                                                                             \
  } while (false)
