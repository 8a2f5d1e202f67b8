// The converter's side of the image module: opens it once, on the first
// image, and calls into it.
#include "converter/image/image_module.h"
#include "engine/host/program_module.h"

namespace image {
namespace {

struct Module {
  const ImageCodec* codec = nullptr;
  std::string failure;
};

Module open_module() {
  Module module;
  const host::ProgramModule file = host::ProgramModule::open(LUXO_IMAGE_MODULE);
  if (!file.loaded()) {
    module.failure = "images cannot be read (" + file.failure() + ")";
    return module;
  }
  const auto entry =
      reinterpret_cast<decltype(&luxo_image_codec_v1)>(file.symbol(k_image_codec_entry));
  module.codec = entry ? entry(k_image_module_layout) : nullptr;
  if (!module.codec)
    module.failure = std::string("images cannot be read (") + LUXO_IMAGE_MODULE +
                     " is not an image module of this program)";
  return module;
}

}  // namespace

util::Result<PlacedImage, std::string> decode_image(const DecodeRequest& request) {
  static const Module module = open_module();
  if (!module.codec) return util::fail(module.failure);
  return module.codec->decode(request);
}

}  // namespace image
