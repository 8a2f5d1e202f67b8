// Start-up shared by both programs: options, key script, snapshot folder,
// mounts and backend, with a one-line message and exit status 2 for bad
// input.
#include "engine/backends/launch.h"

#include "engine/backends/backend_factory.h"
#include "engine/dos/dos.h"
#include "engine/dos/host_places.h"
#include "engine/host/host_files.h"
#include "engine/host/host_io.h"
#include "engine/platform/snapshot.h"

namespace platform {
namespace {

constexpr const char* k_no_screen_message =
    "no window or terminal to show the screen in: it needs a graphical display, stdin and "
    "stdout on a terminal, --display=headless with --keys, or a batch mode (see --help)";

// Bad input: a one-line message, and the status the program ends with.
util::Unexpected<int> fail_start(const ProgramInfo& info, const std::string& message) {
  host::print_error(info.name + ": " + message);
  return util::fail(2);
}

void print_help(const ProgramInfo& info) {
  host::print_output(info.name + " " + info.version + " - " + info.summary + "\n\nUsage: " +
                     info.name + " [options]" + (info.usage.empty() ? "" : " ...") + "\n\n");
  if (!info.usage.empty()) host::print_output(info.usage + "\n");
  host::print_output(platform_options_help());
}

bool is_batch(const Options& options, const ProgramInfo& info) {
  for (const ProgramOption& option : options.program_options) {
    for (const std::string& name : info.batch_options) {
      if (option.name == name) return true;
    }
  }
  return false;
}

// A host file of the command line that cannot be opened ends the program
// before anything is shown.
util::Unexpected<int> fail_file(const ProgramInfo& info, const std::string& message) {
  host::print_error(info.name + ": " + message);
  return util::fail(1);
}

// Takes the host files and folders out of the program's arguments, and
// mounts a drive for every folder that holds one and is on no drive yet.
// Fails with the status to end with.
util::Result<void, int> take_host_places(Options& options, const ProgramInfo& info) {
  std::vector<std::string> rest;
  std::vector<std::string> folders;  // of the places other than "-"
  for (const std::string& arg : options.program_args) {
    // "-": the picture on standard input, read now, as it can be read once.
    if (arg == host::k_standard_stream && info.host_args == HostArgs::every) {
      if (options.standard_input)
        return fail_file(info, "\"-\" (standard input) can be given only once");
      auto read = host::read_standard_input(k_max_standard_input);
      if (!read) return fail_file(info, read.error());
      options.standard_input = read->bytes.to_vector();
      options.host_places.push_back(arg);
      continue;
    }
    const host::Kind kind = host::kind_of(arg);
    if (kind == host::Kind::directory) {
      folders.push_back(host::absolute(arg));
    } else if (kind == host::Kind::file) {
      if (auto readable = host::read_file(arg, 0); !readable)
        return fail_file(info, readable.error());
      folders.push_back(dos::host_folder_of(host::absolute(arg)));
    } else if (info.host_args == HostArgs::every) {
      if (auto readable = host::read_file(arg, 0); !readable)
        return fail_file(info, readable.error());
      return fail_file(info, arg + ": not a file or a folder");
    } else {
      rest.push_back(arg);
      continue;
    }
    options.host_places.push_back(arg);
  }
  if (options.host_places.empty()) return {};
  options.program_args = std::move(rest);
  if (!folders.empty()) options.mounts = dos::mounts_covering(options.mounts, folders);
  dos::Dos probe(options.mounts);
  std::size_t folder = 0;
  for (const std::string& place : options.host_places) {
    if (place == host::k_standard_stream) continue;
    if (probe.dos_path_of(place)) {
      ++folder;
      continue;
    }
    // A folder that no drive holds found every letter taken.
    if (!dos::held_by_a_drive(options.mounts, folders[folder]))
      return fail_file(info, place + ": no drive letter from D: to Z: is free for its folder");
    return fail_file(info, place + ": has no DOS name (a hidden name)");
  }
  return {};
}

}  // namespace

Launch launch(int argc, char** argv, const ProgramInfo& info) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = parse_options(args, info.options);
  if (!parsed) return fail_start(info, parsed.error());
  Options options = std::move(parsed.value());
  if (options.help || options.version) {
    if (options.help)
      print_help(info);
    else
      host::print_output(info.name + " " + info.version + "\n");
    // Help that did not reach its reader (a full disk, a closed pipe) is a
    // failure like any other write.
    if (auto written = host::finish_output(); !written) return fail_file(info, written.error());
    return util::fail(0);
  }
  if (auto mounts = dos::validate_mounts(options.mounts); !mounts)
    return fail_start(info, mounts.error());
  if (info.host_args != HostArgs::none && !is_batch(options, info)) {
    if (auto taken = take_host_places(options, info); !taken) return util::fail(taken.error());
  }

  std::string script_text;
  if (options.keys_file) {
    // A key script is typed by hand: a megabyte is far more than any needs.
    constexpr std::size_t k_max_script_bytes = 1 << 20;
    auto text = host::read_stream(*options.keys_file, k_max_script_bytes);
    if (!text) return fail_start(info, "cannot read the key script " + text.error());
    script_text = std::move(text.value());
  }
  if (options.keys) script_text += (script_text.empty() ? "" : " ") + *options.keys;
  auto script = parse_key_script(script_text);
  if (!script) return fail_start(info, script.error());

  if (options.snap_dir) {
    if (auto ready = prepare_snapshot_dir(*options.snap_dir); !ready)
      return fail_start(info, ready.error());
  }

  const bool batch = is_batch(options, info);
  // A run with nothing to show the screen on, no script and no snapshots
  // would end at once and say nothing; it says what it needs instead. An
  // explicit --display=headless is a choice, and keeps ending quietly.
  // A program option outside a batch mode has a message of its own.
  if (!batch && options.display == DisplayKind::automatic && !options.keys && !options.keys_file &&
      !options.snap_dir && options.program_options.empty() &&
      choose_display(DisplayKind::automatic) == DisplayKind::headless) {
    return fail_start(info, k_no_screen_message);
  }
  const DisplayKind display = batch ? DisplayKind::headless : options.display;
  auto backend = make_backend(display, options);
  if (!backend) return fail_start(info, backend.error());
  return std::make_unique<Platform>(std::move(options), std::move(backend.value()),
                                    std::move(script.value()));
}

}  // namespace platform
