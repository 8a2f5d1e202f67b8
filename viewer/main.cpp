// The viewer luxo: the interactive viewer, or a batch run (--export,
// --export-dir, --info) that shows nothing.
#include <memory>

#include "engine/backends/launch.h"
#include "engine/host/host_files.h"
#include "engine/host/program_main.h"
#include "engine/platform/platform.h"
#include "version.h"
#include "viewer/batch.h"
#include "viewer/export.h"
#include "viewer/state.h"
#include "viewer/viewer.h"

namespace {

// Launches the platform, then picks one of three ways out: a batch run, a refusal of stray batch
// options, or the interactive viewer. Each ends through finish, which supplies the exit status.
int run(int argc, char** argv) {
  platform::ProgramInfo info;
  info.name = "luxo";
  info.version = build::k_luxo_version;
  info.summary = "views 576 x 720 picture files";
  info.usage = viewer::batch_usage();
  info.options = viewer::batch_option_specs();
  info.batch_options = viewer::batch_option_names();
  info.host_args = platform::HostArgs::every;
  auto launched = platform::launch(argc, argv, info);
  // Without a platform there is nothing to finish, so the launch's own status is returned.
  if (!launched) return launched.error();
  const std::unique_ptr<platform::Platform> pf = std::move(launched.value());
  if (viewer::batch_requested(pf->program_options())) {
    return pf->finish(viewer::run_batch(pf->program_options(), pf->program_args()));
  }
  // Asked only after batch_requested has said no, since these options are valid beside a batch
  // mode.
  if (const auto stray = viewer::stray_batch_option(pf->program_options())) {
    host::print_error("luxo: " + *stray);
    return pf->finish(2);
  }
  // The state holds a reference to the platform, so pf is declared first and outlives it.
  auto state = std::make_unique<viewer::State>(*pf);
  viewer::run_viewer(*state);
  return pf->finish(0);  // the status of the end that the run requested
}

}  // namespace

int main(int argc, char** argv) {
  return host::run_program("luxo", run, argc, argv);
}
