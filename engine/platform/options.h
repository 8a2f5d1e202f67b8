// The command line shared by both programs: platform options are parsed
// into a value first, then acted on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dos/mount.h"
#include "engine/util/result.h"

namespace platform {

// `web` is the page of the browser build; only that build accepts it.
enum class DisplayKind { automatic, window, terminal, headless, web };

// How the terminal display shows the graphics screens: asked of the
// terminal, Sixel or kitty pixel images, or character cells.
enum class TerminalGraphics { automatic, sixel, kitty, cells };

// How the terminal display draws the two-colour screen in cells: as the
// terminal suits (blocks where it has colours, else Braille), Braille
// dots, or blocks of averaged greys.
enum class TerminalCells { automatic, braille, blocks };

// How the window scales the screen: sharp (whole multiples, then a linear
// filter over the edges between pixels), integer (whole multiples only),
// nearest (nearest neighbour to any size).
enum class Scaling { sharp, integer, nearest };
std::string to_string(Scaling scaling);

// A "--name" or "--name=value" option that belongs to the program itself.
struct ProgramOption {
  std::string name;
  std::string value;
  bool has_value = false;
};

struct Options {
  DisplayKind display = DisplayKind::automatic;
  std::optional<std::string> keys;       // --keys=SCRIPT
  std::optional<std::string> keys_file;  // --keys-file=FILE
  std::optional<std::string> snap_dir;   // --snap-dir=DIR
  bool mono = false;
  bool help = false;
  bool version = false;
  int scale = 0;                     // --scale=N for the window; 0 = backend's choice
  Scaling scaling = Scaling::sharp;  // --scaling=...
  TerminalGraphics terminal_graphics = TerminalGraphics::automatic;
  TerminalCells terminal_cells = TerminalCells::automatic;
  std::vector<dos::Mount> mounts;
  std::vector<ProgramOption> program_options;
  // Everything that is not an option: the program's own command line.
  std::vector<std::string> program_args;
  // Host files and folders the program was given to open (taken out of
  // program_args by the launcher, for programs that open them).
  std::vector<std::string> host_places;
  // "-" among them: the picture read from standard input, at most its first
  // k_max_standard_input bytes.
  std::optional<std::vector<uint8_t>> standard_input;
};

// As much of standard input as a program that opens "-" keeps: more than
// any picture file holds.
inline constexpr std::size_t k_max_standard_input = 65536;

// The long options a program accepts besides the platform's.
struct OptionSpec {
  std::string name;  // without the leading "--"
  bool takes_value = false;
};

// Parses argv[1..]. Options may stand anywhere before a lone "--"; all after
// it is the program's command line. Unknown options and bad values give a
// one-line message.
util::Result<Options, std::string> parse_options(const std::vector<std::string>& args,
                                                 const std::vector<OptionSpec>& program_specs);

// The program option of that name (the last one given counts), or null.
const ProgramOption* find_option(const std::vector<ProgramOption>& options,
                                 const std::string& name);

// The N of a batch mode's --jobs=N: a whole number from 1 to k_max_jobs;
// nothing for any other text.
inline constexpr std::size_t k_max_jobs = 1024;
std::optional<std::size_t> jobs_count(std::string_view value);

// The options the batch modes of both programs share, each program adding
// its own: --force, --quiet and --jobs=N.
inline constexpr const char* k_force_option = "force";
inline constexpr const char* k_quiet_option = "quiet";
inline constexpr const char* k_jobs_option = "jobs";
struct BatchOptions {
  bool force = false;               // --force: replace existing output files
  bool quiet = false;               // --quiet: errors only
  std::optional<std::size_t> jobs;  // --jobs=N: files worked on at once
};
// A program's own batch option specs followed by theirs.
std::vector<OptionSpec> with_batch_option_specs(std::vector<OptionSpec> own);
// Reads them from a batch run's options; a one-line message for a --jobs
// value that jobs_count refuses.
util::Result<BatchOptions, std::string> parse_batch_options(
    const std::vector<ProgramOption>& options);
// Makes them hold for the rest of the run: --quiet for the messages,
// --jobs for the workers.
void apply_batch_options(const BatchOptions& options);

// Help text of the platform options, for --help.
std::string platform_options_help();

}  // namespace platform
