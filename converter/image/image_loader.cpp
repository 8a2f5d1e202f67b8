// The converter's side of the image module: opens it once, on the first
// image, and calls into it.
#include "converter/image/image_module.h"
#include "engine/host/parallel.h"
#include "engine/host/program_module.h"

namespace image {
namespace {

host::ModuleTable<ImageCodec> open_module() {
  host::cap_malloc_arenas();  // libvips' threads
  auto module = host::open_module_table<ImageCodec, decltype(&luxo_image_codec_v1)>(
      LUXO_IMAGE_MODULE, k_image_codec_entry, "an image module",
      [](auto entry, std::string&) { return entry(k_image_module_layout); });
  if (!module.table) module.failure = "images cannot be read (" + module.failure + ")";
  return module;
}

}  // namespace

util::Result<PlacedImage, std::string> decode_image(const DecodeRequest& request) {
  static const host::ModuleTable<ImageCodec> module = open_module();
  if (!module.table) return util::fail(module.failure);
  return module.table->decode(request);
}

}  // namespace image
