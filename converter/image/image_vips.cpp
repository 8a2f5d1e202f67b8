// The image module: decoding, colour management and resampling through
// libvips, handed to the converter as a table of functions (image_module.h).
//
// The pipeline reads the header first and refuses an image that declares
// too many pixels before any of it is decoded. JPEG and WebP files are then
// decoded already shrunk (by 2, 4 or 8, to no less than the size it gets on
// the page), so a large photo never exists in memory at full size (libwebp
// decodes a whole image at once).
// Everything is streamed in one pass: an embedded colour profile to sRGB,
// transparency laid on white, sRGB to linear light, luminance, Lanczos
// resampling in linear light to the page size, and only then the turn the
// EXIF orientation asks for, on the small image.
#include <gmodule.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string_view>

#include "converter/image/image_module.h"

namespace image::vips_codec {
namespace {

// The objects a decode made, released together.
class Objects {
 public:
  Objects() = default;
  Objects(const Objects&) = delete;
  Objects& operator=(const Objects&) = delete;
  ~Objects() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) g_object_unref(*it);
  }
  template <class T>
  T* keep(T* object) {
    if (object) held_.push_back(G_OBJECT(object));
    return object;
  }

 private:
  std::vector<GObject*> held_;
};

// libvips reports through GLib's log as well as its error buffer; the
// converter prints its own one-line messages, so the log says nothing, but
// two things in it are kept. A loader that fails to decode part of an image
// logs "error in tile"; with more than one thread libvips may lose the
// failure itself and hand back a whole image made of what it read (a cut
// PNG, most often), so the count of those lines is what tells that an image
// failed. And a loader that fails before it reads any pixels (libpng's
// header reading) may leave its reason in the log alone.
struct VipsLog {
  std::mutex mutex;
  uint64_t tile_failures = 0;
  std::string first_warning;  // since the last clear_first_warning
};
VipsLog& vips_log() {
  static VipsLog log;
  return log;
}
uint64_t tile_failures() {
  VipsLog& log = vips_log();
  std::lock_guard<std::mutex> lock(log.mutex);
  return log.tile_failures;
}
void clear_first_warning() {
  VipsLog& log = vips_log();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.first_warning.clear();
}
std::string first_warning() {
  VipsLog& log = vips_log();
  std::lock_guard<std::mutex> lock(log.mutex);
  return log.first_warning;
}
void quiet_log(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
void keep_vips_log(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
  if (!message) return;
  const std::string_view text(message);
  VipsLog& log = vips_log();
  std::lock_guard<std::mutex> lock(log.mutex);
  if (text.starts_with("error in tile")) {
    ++log.tile_failures;
  } else if (log.first_warning.empty()) {
    log.first_warning = text;
  }
}

// Where libvips keeps its optional loaders (HEIF, JPEG XL, PDF, ImageMagick,
// ...), found before it starts.
std::string& loader_folder() {
  static std::string folder;
  return folder;
}

bool start_vips(std::string& failure) {
  static const std::string started = [] {
    g_log_set_default_handler(quiet_log, nullptr);
    g_log_set_handler(
        "VIPS",
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
        keep_vips_log, nullptr);
    // libvips opens all its optional loaders as it starts, and with them
    // libraries that cost more to load than a photo costs to decode; none
    // of them reads the formats here but the ImageMagick one (BMP, PAM),
    // which is opened when such an image comes. A libvips home without
    // loaders keeps it from opening the others.
    loader_folder() = std::string(LUXO_VIPS_LIBDIR) + "/vips-modules-" +
                      std::to_string(VIPS_MAJOR_VERSION) + "." + std::to_string(VIPS_MINOR_VERSION);
    g_setenv("VIPSHOME", "/nonexistent/luxo-vips-home", TRUE);
    if (VIPS_INIT("vorn") != 0) return std::string("libvips cannot start");
    // Every image is read once: nothing is worth keeping for later.
    vips_cache_set_max(0);
    return std::string();
  }();
  failure = started;
  return started.empty();
}

// Opens libvips' ImageMagick loader once; false when it is not there.
bool open_magick_loader() {
  static const bool opened = [] {
    const std::string path = loader_folder() + "/vips-magick.so";
    GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LAZY);
    if (!module) return false;
    gpointer init = nullptr;
    if (!g_module_symbol(module, "g_module_check_init", &init) || !init) return false;
    using CheckInit = const gchar* (*)(GModule*);
    if (reinterpret_cast<CheckInit>(init)(module) != nullptr) return false;
    g_module_make_resident(module);
    return true;
  }();
  return opened;
}

constexpr const char* k_pixels_end_early = "the pixel data ends early";

// The first line of what libvips said, without the names of the parts that
// said it ("vipspng: ", "magick2vips: libMagick error: ") and ImageMagick's
// source position, or a fallback.
std::string vips_reason(std::string_view fallback) {
  std::string text = vips_error_buffer();
  vips_error_clear();
  const std::size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  for (;;) {
    const std::size_t colon = text.find(": ");
    if (colon == std::string::npos || colon == 0 || text.find(' ') < colon) break;
    text.erase(0, colon + 2);
  }
  if (text.compare(0, 17, "libMagick error: ") == 0) text.erase(0, 17);
  if (const std::size_t at = text.find(" `"); at != std::string::npos) text.resize(at);
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
  // The netpbm loader maps the file and reports a short one as a short
  // memory area.
  if (text.find("memory area too small") != std::string::npos) text = k_pixels_end_early;
  if (text.empty()) text = first_warning();
  if (text.empty()) return std::string(fallback);
  return text;
}

util::Unexpected<std::string> decode_failure(ImageKind kind) {
  return util::fail("cannot decode the " + std::string(to_string(kind)) + " image (" +
                    vips_reason("no reason given") + ")");
}

// Opens the image, header only until its pixels are asked for. shrink is the
// JPEG or WebP decoder's own reduction (1, 2, 4 or 8).
VipsImage* open_image(const DecodeRequest& request, int shrink, Objects& objects) {
  VipsImage* out = nullptr;
  const std::span<const uint8_t> bytes = request.bytes;
  // Truncated or damaged data is an error, not a grey patch in the picture.
  // The JPEG decoder reports damaged data only as warnings.
  const VipsFailOn fail_on =
      request.kind == ImageKind::jpeg ? VIPS_FAIL_ON_WARNING : VIPS_FAIL_ON_ERROR;
  const VipsAccess access = VIPS_ACCESS_SEQUENTIAL;
  if (request.kind == ImageKind::bmp || request.kind == ImageKind::pam) {
    // No loader of libvips' own reads these two: they go through its
    // ImageMagick loader.
    if (!open_magick_loader()) {
      vips_error("luxo", "%s", "the ImageMagick loader of libvips is not installed");
      return nullptr;
    }
    if (vips_magickload_buffer(const_cast<uint8_t*>(bytes.data()), bytes.size(), &out, nullptr) !=
        0)
      return nullptr;
    return objects.keep(out);
  }
  VipsSource* source = objects.keep(vips_source_new_from_memory(bytes.data(), bytes.size()));
  if (!source) return nullptr;
  int failed = 0;
  switch (request.kind) {
    case ImageKind::jpeg:
      failed = vips_jpegload_source(source, &out, "shrink", shrink, "access", access, "fail_on",
                                    fail_on, nullptr);
      break;
    case ImageKind::png:
      failed = vips_pngload_source(source, &out, "access", access, "fail_on", fail_on, nullptr);
      break;
    case ImageKind::gif:
      failed = vips_gifload_source(source, &out, "access", access, "fail_on", fail_on, nullptr);
      break;
    case ImageKind::webp:
      failed = vips_webpload_source(source, &out, "scale", 1.0 / shrink, "access", access,
                                    "fail_on", fail_on, nullptr);
      break;
    case ImageKind::tiff:
      failed = vips_tiffload_source(source, &out, "access", access, "fail_on", fail_on, nullptr);
      break;
    case ImageKind::pnm:
      failed = vips_ppmload_source(source, &out, "access", access, "fail_on", fail_on, nullptr);
      break;
    default:
      vips_error("luxo", "%s", "not an image of a known kind");
      return nullptr;
  }
  if (failed != 0) return nullptr;
  return objects.keep(out);
}

int orientation_of(VipsImage* image) {
  int orientation = 1;
  if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) != 0 &&
      vips_image_get_int(image, VIPS_META_ORIENTATION, &orientation) != 0) {
    vips_error_clear();
    orientation = 1;
  }
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// An image in any colour space, with or without transparency, as one band
// of luminance in linear light.
VipsImage* linear_luminance(VipsImage* in, Objects& objects) {
  VipsImage* image = in;
  VipsImage* out = nullptr;
  // libvips takes floating-point RGB samples (TIFF's) as linear light from 0
  // to 1, but one band of them as grey from 0 to 255, which made every
  // such image black. One band is taken as the RGB ones are: it already is
  // the luminance in linear light.
  if (image->Bands == 1 && vips_band_format_isfloat(image->BandFmt) &&
      image->Type == VIPS_INTERPRETATION_B_W) {
    if (image->BandFmt == VIPS_FORMAT_FLOAT) return image;
    if (vips_cast(image, &out, VIPS_FORMAT_FLOAT, nullptr) != 0) return nullptr;
    return objects.keep(out);
  }
  if (vips_image_get_typeof(image, VIPS_META_ICC_NAME) != 0) {
    const int depth = image->BandFmt == VIPS_FORMAT_USHORT ? 16 : 8;
    if (vips_icc_transform(image, &out, "srgb", "embedded", TRUE, "depth", depth, "intent",
                           VIPS_INTENT_RELATIVE, nullptr) == 0) {
      image = objects.keep(out);
    } else {
      // A profile that cannot be read is ignored, as viewers do.
      vips_error_clear();
    }
  }
  if (vips_image_hasalpha(image)) {
    const bool wide = image->BandFmt == VIPS_FORMAT_USHORT ||
                      image->Type == VIPS_INTERPRETATION_RGB16 ||
                      image->Type == VIPS_INTERPRETATION_GREY16;
    const double max_alpha = wide ? 65535.0 : 255.0;
    const double white[] = {max_alpha, max_alpha, max_alpha, max_alpha};
    VipsArrayDouble* background =
        vips_array_double_new(white, std::min(4, std::max(1, image->Bands - 1)));
    const int failed =
        vips_flatten(image, &out, "background", background, "max_alpha", max_alpha, nullptr);
    vips_area_unref(VIPS_AREA(background));
    if (failed != 0) return nullptr;
    image = objects.keep(out);
  }
  if (vips_colourspace(image, &out, VIPS_INTERPRETATION_scRGB, nullptr) != 0) return nullptr;
  image = objects.keep(out);
  if (image->Bands > 3) {
    if (vips_extract_band(image, &out, 0, "n", 3, nullptr) != 0) return nullptr;
    image = objects.keep(out);
  }
  // Rec. 709 luminance of the linear sRGB primaries.
  VipsImage* weights = objects.keep(vips_image_new_matrixv(3, 1, 0.2126, 0.7152, 0.0722));
  if (!weights || vips_recomb(image, &out, weights, nullptr) != 0) return nullptr;
  return objects.keep(out);
}

util::Unexpected<std::string> too_large(uint64_t width, uint64_t height,
                                        const DecodeRequest& request) {
  return util::fail("the image is " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels, more than " + std::to_string(request.max_pixels / 1'000'000) +
                    " megapixels");
}

util::Result<PlacedImage, std::string> decode_once(const DecodeRequest& request) {
  if (const auto declared = declared_size(request.bytes, request.kind);
      declared && declared->width * declared->height > request.max_pixels)
    return too_large(declared->width, declared->height, request);
  if (request.kind == ImageKind::pnm) {
    if (const auto fault = netpbm_fault(request.bytes))
      return util::fail("cannot decode the PNM image (" + std::string(*fault) + ")");
  }
  Objects objects;
  VipsImage* header = open_image(request, 1, objects);
  if (!header) return decode_failure(request.kind);
  const int orientation = orientation_of(header);
  const bool turned = orientation >= 5;  // a quarter turn swaps the sides
  const int width = turned ? header->Ysize : header->Xsize;
  const int height = turned ? header->Xsize : header->Ysize;
  const uint64_t pixels = uint64_t(width) * uint64_t(height);
  if (pixels > request.max_pixels) return too_large(width, height, request);
  const PageSize target =
      page_size(width, height, request.fit, request.page_width, request.page_height);

  VipsImage* image = header;
  if (request.kind == ImageKind::jpeg || request.kind == ImageKind::webp) {
    // The largest reduction that leaves at least the target size.
    int shrink = 8;
    while (shrink > 1 && (width / shrink < target.width || height / shrink < target.height))
      shrink /= 2;
    if (shrink > 1) {
      image = open_image(request, shrink, objects);
      if (!image) return decode_failure(request.kind);
    }
  }
  VipsImage* grey = linear_luminance(image, objects);
  if (!grey) return decode_failure(request.kind);

  // Resampled before the turn, in the image's own orientation.
  const int stored_width = turned ? target.height : target.width;
  const int stored_height = turned ? target.width : target.height;
  VipsImage* out = nullptr;
  // What overhangs the page (with cover) is cut from the source before it
  // is resampled: a long image covering the page would otherwise be
  // resampled to more than libvips takes (a 1 x 200,000 one to 576 x
  // 115,200,000), and a panorama held whole on the way.
  const int shown_width = std::min(stored_width, turned ? request.page_height : request.page_width);
  const int shown_height =
      std::min(stored_height, turned ? request.page_width : request.page_height);
  if (shown_width < stored_width || shown_height < stored_height) {
    const auto kept = [](int size, int shown, int stored) {
      return std::clamp(int(std::lround(double(size) * shown / stored)), 1, size);
    };
    const int width_kept = kept(grey->Xsize, shown_width, stored_width);
    const int height_kept = kept(grey->Ysize, shown_height, stored_height);
    if (vips_extract_area(grey, &out, (grey->Xsize - width_kept) / 2,
                          (grey->Ysize - height_kept) / 2, width_kept, height_kept, nullptr) != 0)
      return decode_failure(request.kind);
    grey = objects.keep(out);
  }
  const double hscale = double(shown_width) / grey->Xsize;
  const double vscale = double(shown_height) / grey->Ysize;
  // An image made smaller both ways is narrowed first, then made shorter:
  // libvips, left to do both at once, shortens the full-width rows first
  // and holds most of a long image in memory on the way (960 MB for a
  // 100,000 x 1,000 one stretched, 160 MB in two steps).
  if (hscale < 1 && vscale < 1) {
    if (vips_resize(grey, &out, hscale, "vscale", 1.0, "kernel", VIPS_KERNEL_LANCZOS3, nullptr) !=
        0)
      return decode_failure(request.kind);
    grey = objects.keep(out);
  }
  const double hscale_left = hscale < 1 && vscale < 1 ? 1.0 : hscale;
  if (vips_resize(grey, &out, hscale_left, "vscale", vscale, "kernel", VIPS_KERNEL_LANCZOS3,
                  nullptr) != 0)
    return decode_failure(request.kind);
  VipsImage* sized = objects.keep(out);
  if (orientation != 1) {
    if (vips_autorot(sized, &out, nullptr) != 0) return decode_failure(request.kind);
    sized = objects.keep(out);
  }

  PlacedImage placed;
  placed.source_width = width;
  placed.source_height = height;
  placed.width = std::min(sized->Xsize, request.page_width);
  placed.height = std::min(sized->Ysize, request.page_height);
  const int cut_left = (sized->Xsize - placed.width) / 2;
  const int cut_top = (sized->Ysize - placed.height) / 2;
  if (cut_left > 0 || cut_top > 0 || placed.width != sized->Xsize ||
      placed.height != sized->Ysize) {
    if (vips_extract_area(sized, &out, cut_left, cut_top, placed.width, placed.height, nullptr) !=
        0)
      return decode_failure(request.kind);
    sized = objects.keep(out);
  }
  if (sized->BandFmt != VIPS_FORMAT_FLOAT) {
    if (vips_cast(sized, &out, VIPS_FORMAT_FLOAT, nullptr) != 0)
      return decode_failure(request.kind);
    sized = objects.keep(out);
  }
  placed.left = (request.page_width - placed.width) / 2;
  placed.top = (request.page_height - placed.height) / 2;
  placed.linear.resize(std::size_t(placed.width) * std::size_t(placed.height));
  std::size_t size = 0;
  void* memory = vips_image_write_to_memory(sized, &size);
  if (!memory) return decode_failure(request.kind);
  std::memcpy(placed.linear.data(), memory, std::min(size, placed.linear.size() * sizeof(float)));
  g_free(memory);
  return placed;
}

// libvips keeps one error buffer and one log for all threads, so that the
// reason for a failure may be another image's when several are decoded at
// once. An image that fails, or that is decoded while a tile failure is
// logged, is therefore decoded once more alone, all others waiting, and the
// outcome and its reason are taken from that run.
util::Result<PlacedImage, std::string> decode(const DecodeRequest& request) {
  std::string failure;
  if (!start_vips(failure)) return util::fail(failure);
  static std::shared_mutex alone;
  {
    std::shared_lock<std::shared_mutex> together(alone);
    // A tile failure logged meanwhile may be this image's or another's.
    const uint64_t failures = tile_failures();
    auto decoded = decode_once(request);
    if (decoded && tile_failures() == failures) return decoded;
  }
  std::unique_lock<std::shared_mutex> only(alone);
  vips_error_clear();
  clear_first_warning();
  const uint64_t failures = tile_failures();
  auto decoded = decode_once(request);
  if (decoded && tile_failures() != failures) return decode_failure(request.kind);
  return decoded;
}

}  // namespace
}  // namespace image::vips_codec

// The module's entry point, the only symbol it exports.
extern "C" __attribute__((visibility("default"))) const image::ImageCodec* luxo_image_codec_v1(
    std::uint64_t layout) {
  static constexpr image::ImageCodec codec{image::vips_codec::decode};
  return layout == image::k_image_module_layout ? &codec : nullptr;
}
