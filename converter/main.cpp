// The converter vorn.
#include <memory>

#include "converter/batch.h"
#include "converter/command_line.h"
#include "converter/conversion_state.h"
#include "converter/main_flow.h"
#include "converter/state.h"
#include "engine/backends/launch.h"
#include "engine/host/host_files.h"
#include "engine/host/program_main.h"
#include "engine/platform/platform.h"
#include "version.h"

namespace {

// Each way out after the launch passes a status through pf->finish: 2 for a command line that
// cannot be used, run_batch's own result for a batch, 0 after the menu. Before that there is no
// platform to finish, so a failed launch returns its error value directly.
int run(int argc, char** argv) {
  platform::ProgramInfo info;
  info.name = "vorn";
  info.version = build::k_vorn_version;
  info.summary = "converts printer art into picture files";
  info.usage =
      "Interactive (a function-key menu):\n"
      "  vorn [/BWMON] [/IDIR=[D:]DIR] [/DDIR=[D:]DIR] [/CHARSET=UTF8|CP437]\n"
      "  /BWMON  black and white, no colours\n"
      "  /IDIR=  the directory whose files the menu lists at start\n"
      "  /DDIR=  the directory of the help file VORNHELP.DAT\n"
      "  /CHARSET=  how printer-art files are read (as --charset)\n"
      "  FILE    a printer-art file: the menu starts in its folder with it in F2\n\n" +
      converter::batch_usage();
  info.options = converter::batch_option_specs();
  info.batch_options = {converter::k_convert_option};
  info.host_args = platform::HostArgs::existing;
  auto launched = platform::launch(argc, argv, info);
  if (!launched) return launched.error();
  const std::unique_ptr<platform::Platform> pf = std::move(launched.value());

  // Stray batch options are refused before the mode is chosen, so neither the batch branch nor the
  // menu starts with one.
  if (auto stray = converter::stray_batch_option(pf->program_options())) {
    host::print_error("vorn: " + *stray);
    return pf->finish(2);
  }
  if (converter::batch_requested(pf->program_options())) {
    auto request = converter::parse_batch(pf->program_options(), pf->program_args());
    if (!request) {
      host::print_error("vorn: " + request.error());
      return pf->finish(2);
    }
    // A batch run has only the conversion's state, as each of its workers.
    auto conversion = std::make_unique<converter::ConversionState>(*pf);
    return pf->finish(converter::run_batch(*conversion, *request));
  }
  // Only a menu run gets here, since the batch branch has returned. The check comes before
  // run_converter clears the screen and draws on it.
  if (auto problem = converter::charset_switch_problem(pf->command_line())) {
    host::print_error("vorn: " + *problem);
    return pf->finish(2);
  }
  // The state is built on *pf and declared after it, so it is destroyed first and the platform
  // outlives it.
  auto st = std::make_unique<converter::State>(*pf);
  converter::run_converter(*st);
  return pf->finish(0);  // the status of the end that the run requested
}

}  // namespace

int main(int argc, char** argv) {
  return host::run_program("vorn", run, argc, argv);
}
