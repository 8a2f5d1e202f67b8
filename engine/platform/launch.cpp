// Start-up shared by both programs: options, key script, snapshot folder,
// mounts and backend, with a one-line message and exit status 2 for bad
// input.
#include <cstdlib>

#include "engine/dos/dos.h"
#include "engine/host/host_files.h"
#include "engine/platform/backend_factory.h"
#include "engine/platform/platform.h"
#include "engine/platform/snapshot.h"

namespace platform {
namespace {

// Callers rely on this not returning: they use the result's value right after the check. std::exit
// does not unwind the stack, so the destructors of launch's locals do not run.
[[noreturn]] void fail_start(const ProgramInfo& info, const std::string& message) {
  host::print_error(info.name + ": " + message);
  std::exit(2);
}

void print_help(const ProgramInfo& info) {
  host::print_output(info.name + " " + info.version + " - " + info.summary + "\n\nUsage: " +
                     info.name + " [options]" + (info.usage.empty() ? "" : " ...") + "\n\n");
  if (!info.usage.empty()) host::print_output(info.usage + "\n");
  host::print_output(platform_options_help());
}

// True when at least one option given on the command line is among the program's batch options;
// the option's value plays no part.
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
  // Skips the program name in argv[0], so argc must be at least 1.
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = parse_options(args, info.options);
  if (!parsed) fail_start(info, parsed.error());
  Options options = std::move(parsed.value());
  // Reached only when every argument parsed: --help together with --scale=0 reports the bad scale
  // with status 2 instead of printing the help.
  if (options.help) {
    print_help(info);
    host::flush_output();
    std::exit(0);
  }
  if (options.version) {
    host::print_output(info.name + " " + info.version + "\n");
    host::flush_output();
    std::exit(0);
  }
  if (auto mounts = dos::validate_mounts(options.mounts); !mounts) fail_start(info, mounts.error());

  std::string script_text;
  if (options.keys_file) {
    // A key script is typed by hand: a megabyte is far more than any needs.
    constexpr std::size_t k_max_script_bytes = 1 << 20;
    auto text = host::read_stream(*options.keys_file, k_max_script_bytes);
    if (!text) fail_start(info, "cannot read the key script " + text.error());
    script_text = std::move(text.value());
  }
  // The file's keys come first, then those of --keys. The blank keeps the two apart: a file
  // holding Enter and --keys=F10 give "Enter F10", where "EnterF10" would be one unknown token.
  if (options.keys) script_text += (script_text.empty() ? "" : " ") + *options.keys;
  auto script = parse_key_script(script_text);
  if (!script) fail_start(info, script.error());

  if (options.snap_dir) {
    if (auto ready = prepare_snapshot_dir(*options.snap_dir); !ready)
      fail_start(info, ready.error());
  }

  // A batch run is headless whatever --display says.
  const DisplayKind display = is_batch(options, info) ? DisplayKind::headless : options.display;
  auto backend = make_backend(display, options);
  if (!backend) fail_start(info, backend.error());
  // The options are moved only here, after make_backend has read them.
  return std::make_unique<Platform>(std::move(options), std::move(backend.value()),
                                    std::move(script.value()));
}

}  // namespace platform
