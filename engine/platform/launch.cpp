// Start-up shared by both programs: options, key script, snapshot folder,
// mounts and backend, with a one-line message and exit status 2 for bad
// input.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/dos/dos.h"
#include "engine/platform/backend_factory.h"
#include "engine/platform/platform.h"
#include "engine/platform/snapshot.h"

namespace platform {
namespace {

[[noreturn]] void fail_start(const ProgramInfo& info, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", info.name.c_str(), message.c_str());
  std::exit(2);
}

void print_help(const ProgramInfo& info) {
  std::printf("%s %s - %s\n\nUsage: %s [options]%s\n\n", info.name.c_str(), info.version.c_str(),
              info.summary.c_str(), info.name.c_str(), info.usage.empty() ? "" : " ...");
  if (!info.usage.empty()) std::printf("%s\n", info.usage.c_str());
  std::printf("%s", platform_options_help().c_str());
}

bool is_batch(const Options& options, const ProgramInfo& info) {
  for (const ProgramOption& option : options.program_options) {
    for (const std::string& name : info.batch_options) {
      if (option.name == name) return true;
    }
  }
  return false;
}

}  // namespace

std::unique_ptr<Platform> launch(int argc, char** argv, const ProgramInfo& info) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = parse_options(args, info.options);
  if (!parsed) fail_start(info, parsed.error());
  Options options = std::move(parsed.value());
  if (options.help) {
    print_help(info);
    std::exit(0);
  }
  if (options.version) {
    std::printf("%s %s\n", info.name.c_str(), info.version.c_str());
    std::exit(0);
  }
  if (auto mounts = dos::validate_mounts(options.mounts); !mounts) fail_start(info, mounts.error());

  std::string script_text;
  if (options.keys_file) {
    std::ifstream in(*options.keys_file, std::ios::binary);
    if (!in) fail_start(info, "cannot read the key script " + *options.keys_file);
    std::ostringstream text;
    text << in.rdbuf();
    script_text = text.str();
  }
  if (options.keys) script_text += (script_text.empty() ? "" : " ") + *options.keys;
  auto script = parse_key_script(script_text);
  if (!script) fail_start(info, script.error());

  if (options.snap_dir) {
    if (auto ready = prepare_snapshot_dir(*options.snap_dir); !ready)
      fail_start(info, ready.error());
  }

  const DisplayKind display = is_batch(options, info) ? DisplayKind::headless : options.display;
  auto backend = make_backend(display, options);
  if (!backend) fail_start(info, backend.error());
  return std::make_unique<Platform>(std::move(options), std::move(backend.value()),
                                    std::move(script.value()));
}

}  // namespace platform
