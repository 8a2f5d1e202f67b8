// The viewer luxo: the interactive viewer, or with --export a batch run
// that writes one picture as an image file.
#include <memory>
#include <string>

#include "engine/host/host_files.h"
#include "engine/platform/platform.h"
#include "viewer/export.h"
#include "viewer/state.h"
#include "viewer/viewer.h"

namespace {

constexpr int k_usage_status = 2;

const char* const k_usage =
    "  --export=OUT FILE  write the picture file FILE to OUT (.pbm or .png) and end\n"
    "  --force            with --export: replace an existing OUT\n";

// The value of the program's own option, if it was given.
const platform::ProgramOption* find_option(const platform::Platform& pf, const std::string& name) {
  for (const platform::ProgramOption& option : pf.program_options()) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

[[noreturn]] void run_export(platform::Platform& pf, const platform::ProgramOption& export_option) {
  if (pf.program_args().size() != 1 || export_option.value.empty()) {
    host::print_error("luxo: --export=OUT needs exactly one picture file");
    pf.end_program(k_usage_status);
  }
  const auto overwrite =
      find_option(pf, "force") ? viewer::ExportOverwrite::allow : viewer::ExportOverwrite::refuse;
  pf.end_program(viewer::run_export(export_option.value, pf.program_args().front(), overwrite));
}

}  // namespace

int main(int argc, char** argv) {
  platform::ProgramInfo info;
  info.name = "luxo";
  info.version = "2.1";
  info.summary = "views 576 x 720 picture files";
  info.usage = k_usage;
  info.options = {{"export", true}, {"force", false}};
  info.batch_options = {"export"};
  auto pf = platform::launch(argc, argv, info);
  if (const platform::ProgramOption* export_option = find_option(*pf, "export")) {
    run_export(*pf, *export_option);
  }
  if (find_option(*pf, "force")) {
    host::print_error("luxo: --force needs --export");
    pf->end_program(k_usage_status);
  }
  auto state = std::make_unique<viewer::State>(*pf);
  viewer::run_viewer(*state);
}
