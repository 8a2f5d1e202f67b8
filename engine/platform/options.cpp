/*
 * Turns the command line into an Options value, or into a one-line message about the first
 * argument that is wrong. parse_options handles the platform's options itself and checks the other
 * names against the program's specs, collecting the matches as name and value pairs. A batch
 * program adds the shared specs with with_batch_option_specs before parsing, reads the collected
 * pairs with parse_batch_options, and puts them into force with apply_batch_options.
 */
#include "engine/platform/options.h"

#include <cctype>
#include <charconv>

#include "engine/host/host_files.h"
#include "engine/host/parallel.h"

namespace platform {
namespace {

using OptionsResult = util::Result<Options, std::string>;

// Matches the whole word, case included; on false, out keeps its old value. The word web is known
// only in an Emscripten build.
bool parse_display(std::string_view value, DisplayKind& out) {
  if (value == "window")
    out = DisplayKind::window;
  else if (value == "terminal")
    out = DisplayKind::terminal;
  else if (value == "headless")
    out = DisplayKind::headless;
  else if (value == "auto")
    out = DisplayKind::automatic;
#ifdef __EMSCRIPTEN__
  else if (value == "web")
    out = DisplayKind::web;
#endif
  else
    return false;
  return true;
}

bool parse_terminal_graphics(std::string_view value, TerminalGraphics& out) {
  if (value == "auto")
    out = TerminalGraphics::automatic;
  else if (value == "sixel")
    out = TerminalGraphics::sixel;
  else if (value == "kitty")
    out = TerminalGraphics::kitty;
  else if (value == "cells")
    out = TerminalGraphics::cells;
  else
    return false;
  return true;
}

bool parse_terminal_cells(std::string_view value, TerminalCells& out) {
  if (value == "braille")
    out = TerminalCells::braille;
  else if (value == "blocks")
    out = TerminalCells::blocks;
  else
    return false;
  return true;
}

bool parse_mount(std::string_view value, dos::Mount& out) {
  // Three characters are the least that hold a letter, a colon and a folder, so "C:" alone is
  // refused. "c:games" gives letter C and host path "games"; whether the folder exists is not
  // looked at here.
  if (value.size() < 3 || value[1] != ':') return false;
  // The cast matters: toupper is undefined for a negative char, which a byte above 127 can be.
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  if (letter < 'A' || letter > 'Z') return false;
  out.letter = letter;
  out.host_path = std::string(value.substr(2));
  return true;
}

}  // namespace

util::Result<Options, std::string> parse_options(const std::vector<std::string>& args,
                                                 const std::vector<OptionSpec>& program_specs) {
  Options options;
  // Set by a bare "--"; from then on each argument goes to program_args, even one that looks like
  // an option.
  bool options_ended = false;
  for (const std::string& arg : args) {
    // The short forms every shell user tries first.
    if (!options_ended && (arg == "-h" || arg == "-V")) {
      (arg == "-h" ? options.help : options.version) = true;
      continue;
    }
    // Arguments that are not of the form --name land here: file names, a single "-", unknown short
    // options such as "-x", and "--" itself, which is too short to carry a name.
    if (options_ended || arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      if (!options_ended && arg == "--") {
        options_ended = true;
        continue;
      }
      options.program_args.push_back(arg);
      continue;
    }
    const std::size_t eq = arg.find('=');
    // Splits at the first '=' only, so a value may hold more of them: "--mount=C:a=b" gives the
    // name "mount" and the value "C:a=b". In "--scale=4" eq is 7, and the name is the 5 characters
    // from index 2.
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const bool has_value = eq != std::string::npos;
    const std::string value = has_value ? arg.substr(eq + 1) : std::string();
    // Both checks return the error message, or nothing when all is well, so a filled result means
    // failure. An empty value, as in "--scale=", counts as missing.
    const auto need_value = [&]() -> std::optional<std::string> {
      if (!has_value || value.empty())
        return "option --" + name + " needs a value (--" + name + "=...)";
      return std::nullopt;
    };
    const auto no_value = [&]() -> std::optional<std::string> {
      if (has_value) return "option --" + name + " takes no value";
      return std::nullopt;
    };
    if (name == "display") {
      if (auto e = need_value()) return util::fail(*e);
      if (!parse_display(value, options.display))
        return util::fail("unknown display '" + value + "' (use window, terminal or headless)");
    } else if (name == "terminal-graphics") {
      if (auto e = need_value()) return util::fail(*e);
      if (!parse_terminal_graphics(value, options.terminal_graphics))
        return util::fail("unknown terminal graphics '" + value +
                          "' (use auto, sixel, kitty or cells)");
    } else if (name == "terminal-cells") {
      if (auto e = need_value()) return util::fail(*e);
      if (!parse_terminal_cells(value, options.terminal_cells))
        return util::fail("unknown terminal cells '" + value + "' (use braille or blocks)");
    } else if (name == "keys") {
      // Unlike the other options with values, --keys accepts an empty one: "--keys=" sets an empty
      // script, which is not the same as leaving keys unset.
      if (!has_value) return util::fail(std::string("option --keys needs a value (--keys=...)"));
      options.keys = value;
    } else if (name == "keys-file") {
      if (auto e = need_value()) return util::fail(*e);
      options.keys_file = value;
    } else if (name == "snap-dir") {
      if (auto e = need_value()) return util::fail(*e);
      options.snap_dir = value;
    } else if (name == "mount") {
      if (auto e = need_value()) return util::fail(*e);
      dos::Mount mount;
      if (!parse_mount(value, mount))
        return util::fail("bad --mount=" + value + " (use --mount=L:FOLDER with a letter A to Z)");
      // Mounts add up, while a repeated single-value option such as --scale keeps the last value.
      // Only the form is checked here; launch has the whole list validated.
      options.mounts.push_back(mount);
    } else if (name == "scale") {
      if (auto e = need_value()) return util::fail(*e);
      int scale = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), scale);
      // The end test refuses trailing characters, as in "4x", and ec refuses text without a number
      // or one too big for an int. from_chars also takes no leading blank or plus sign.
      if (ec != std::errc() || end != value.data() + value.size() || scale < 1 || scale > 16)
        return util::fail("bad --scale=" + value + " (use a whole number from 1 to 16)");
      options.scale = scale;
    } else if (name == "scaling") {
      if (auto e = need_value()) return util::fail(*e);
      bool known = false;
      // Compares with the words of to_string, so the spelling of each scaling is kept in one
      // place; a new one must be added to this list as well.
      for (const Scaling scaling : {Scaling::sharp, Scaling::integer, Scaling::nearest}) {
        if (value != to_string(scaling)) continue;
        options.scaling = scaling;
        known = true;
      }
      if (!known)
        return util::fail("unknown scaling '" + value + "' (use sharp, integer or nearest)");
    } else if (name == "mono") {
      if (auto e = no_value()) return util::fail(*e);
      options.mono = true;
    } else if (name == "help") {
      options.help = true;
    } else if (name == "version") {
      options.version = true;
    } else {
      // The platform's names are tested first, so a program's spec with one of those names is
      // never reached.
      bool known = false;
      for (const OptionSpec& spec : program_specs) {
        if (spec.name != name) continue;
        known = true;
        if (spec.takes_value) {
          if (auto e = need_value()) return util::fail(*e);
        } else if (auto e = no_value()) {
          return util::fail(*e);
        }
        // Kept in command-line order, repeats included; find_option depends on that order.
        options.program_options.push_back(ProgramOption{name, value, has_value});
      }
      if (!known) return util::fail("unknown option --" + name + " (see --help)");
    }
  }
  return options;
}

std::string to_string(Scaling scaling) {
  switch (scaling) {
    case Scaling::sharp:
      return "sharp";
    case Scaling::integer:
      return "integer";
    case Scaling::nearest:
      return "nearest";
  }
  // Reached only by a value outside the enumeration.
  return "sharp";
}

// Returns the last match, so a later option overrides an earlier one: after --jobs=2 --jobs=8 the
// value is 8. Null when the option was not given. The pointer is into the caller's vector and
// lasts only as long as that element does.
const ProgramOption* find_option(const std::vector<ProgramOption>& options,
                                 const std::string& name) {
  const ProgramOption* found = nullptr;
  for (const auto& option : options) {
    if (option.name == name) found = &option;
  }
  return found;
}

// The type is unsigned, so from_chars stops at the minus of "-1" and reports an error; 0 parses
// but fails the range test. Both ends, 1 and k_max_jobs, are allowed.
std::optional<std::size_t> jobs_count(std::string_view value) {
  std::size_t count = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
  if (ec != std::errc() || end != value.data() + value.size() || count < 1 || count > k_max_jobs)
    return std::nullopt;
  return count;
}

std::vector<OptionSpec> with_batch_option_specs(std::vector<OptionSpec> own) {
  // Only the jobs option takes a value. The other two are plain flags, and parse_options refuses
  // "--name=..." for them.
  own.push_back({k_force_option, false});
  own.push_back({k_jobs_option, true});
  own.push_back({k_quiet_option, false});
  return own;
}

// Expects options that parse_options has already accepted, so the flags need only be present.
// Without the jobs option batch.jobs stays unset, which apply_batch_options tells apart from a
// given count.
util::Result<BatchOptions, std::string> parse_batch_options(
    const std::vector<ProgramOption>& options) {
  BatchOptions batch;
  batch.force = find_option(options, k_force_option) != nullptr;
  batch.quiet = find_option(options, k_quiet_option) != nullptr;
  if (const ProgramOption* jobs = find_option(options, k_jobs_option)) {
    const auto count = jobs_count(jobs->value);
    if (!count)
      return util::fail("bad --jobs=" + jobs->value + " (use a whole number from 1 to " +
                        std::to_string(k_max_jobs) + ")");
    batch.jobs = *count;
  }
  return batch;
}

void apply_batch_options(const BatchOptions& options) {
  // Quiet is set on each call, also back to false, but the worker limit is left as it was when no
  // count was given.
  host::set_quiet(options.quiet);
  if (options.jobs) host::set_worker_limit(*options.jobs);
}

// Written by hand apart from parse_options, so a new option or word must be entered in both. Each
// line ends in a newline, as launch prints the text as it stands, after the program's own usage.
std::string platform_options_help() {
  return "Display and scripting options:\n"
         "  --display=window|terminal|headless  where the screen is shown (default: a window\n"
         "                        when a graphical display is there, else the terminal, else\n"
         "                        headless with --keys, --keys-file or --snap-dir)\n"
         "  --terminal-graphics=auto|sixel|kitty|cells  how the terminal shows the graphics\n"
         "                        screens (default: asked of the terminal)\n"
         "  --terminal-cells=braille|blocks  the two-colour screen in terminal cells as\n"
         "                        Braille dots or blocks of greys (default: blocks where the\n"
         "                        terminal has colours)\n"
         "  --keys=SCRIPT         type these keys (names, \"text\", single characters, Snap,\n"
         "                        Delay:N), separated by blanks\n"
         "  --keys-file=FILE      the same, read from a file\n"
         "  --snap-dir=DIR        write snapshots (NNNN.txt, .vram, .png and final.*) here\n"
         "  --mount=L:FOLDER      make FOLDER drive L: (repeatable; default C: = current folder)\n"
         "  --mono                start as on a monochrome display adapter\n"
         "  --scale=N             window size as a multiple of 640 x 480\n"
         "  --scaling=sharp|integer|nearest  how the window scales the screen (default:\n"
         "                        sharp)\n"
         "  -h, --help, -V, --version  this text; the version\n";
}

}  // namespace platform
