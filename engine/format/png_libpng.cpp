// The PNG module: encoding and decoding through libpng and zlib, handed to
// the program as a table of functions (png_module.h). The grey pictures are
// written by the programs themselves (png_grey.h).
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>

#include "engine/format/png_module.h"

namespace format::libpng {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* k_out_of_memory = "out of memory";

// What went wrong inside libpng, which reports through a longjmp: whether
// memory ran out (libpng's own allocations or the program's output).
struct Failure {
  bool out_of_memory = false;
  bool sink_failed = false;
};

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  if (failure && message && std::strstr(message, "emory")) failure->out_of_memory = true;
  png_longjmp(png, 1);
}

// libpng's warnings are not the program's messages: they are kept off
// stderr, and one about memory makes the failure that follows "out of
// memory".
void on_warning(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  if (failure && message && std::strstr(message, "emory")) failure->out_of_memory = true;
}

std::string failure_text(const Failure& failure, const char* otherwise) {
  return failure.out_of_memory ? k_out_of_memory : otherwise;
}

struct Output {
  Bytes bytes;
  Failure failure;
};

void append_data(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Output*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    out->bytes.insert(out->bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) {
    out->failure.out_of_memory = true;
    png_error(png, k_out_of_memory);
  }
}

// Given no flush function, libpng would fall back to its own, which treats the io pointer as a
// stdio FILE.
void flush_nothing(png_structp) {}

// How encode() differs between the picture kinds: the palette of an indexed
// picture and the deflate settings.
struct Settings {
  std::span<const uint8_t> palette_rgb;
  bool fast = false;
};

util::Result<Bytes, std::string> encode(int width, int height, int bit_depth, int colour_type,
                                        std::size_t row_bytes, std::span<const uint8_t> pixels,
                                        const Settings& settings = {}) {
  if (width <= 0 || height <= 0 || pixels.size() < row_bytes * static_cast<std::size_t>(height))
    return util::fail(std::string("PNG: image size does not match its pixels"));
  Output out;
  std::vector<png_color> palette;
  for (std::size_t i = 0; i + 2 < settings.palette_rgb.size(); i += 3) {
    palette.push_back(
        {settings.palette_rgb[i], settings.palette_rgb[i + 1], settings.palette_rgb[i + 2]});
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &out.failure, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return util::fail(std::string(k_out_of_memory));
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return util::fail(failure_text(out.failure, "PNG: encoding failed"));
  }
  png_set_write_fn(png, &out, append_data, flush_nothing);
  png_set_IHDR(png, info, width, height, bit_depth, colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (settings.fast) {
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels.data() + row_bytes * y));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::move(out.bytes);
}

// An 8-bit grey PNG whose pieces go to the sink as libpng makes them.
class Gray8RowWriter final : public PngRowWriter {
 public:
  Gray8RowWriter(int width, int height, PngSink sink)
      : width_(width), height_(height), sink_(std::move(sink)) {}
  ~Gray8RowWriter() override { png_destroy_write_struct(&png_, &info_); }
  Gray8RowWriter(const Gray8RowWriter&) = delete;
  Gray8RowWriter& operator=(const Gray8RowWriter&) = delete;

  // Writes the PNG's header; false when that fails.
  bool start() {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure_, on_error, on_warning);
    info_ = png_ ? png_create_info_struct(png_) : nullptr;
    if (!png_ || !info_) {
      failure_.out_of_memory = true;
      return false;
    }
    if (setjmp(png_jmpbuf(png_))) return false;
    png_set_write_fn(png_, this, write_piece, flush_nothing);
    // A sheet of many pictures is taller than libpng's default limit of a
    // million rows; the format allows 2^31 - 1.
    png_set_user_limits(png_, 0x7fffffff, 0x7fffffff);
    png_set_IHDR(png_, info_, width_, height_, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Sheets are scaled-down dithering, where the row filters only add
    // noise: unfiltered rows at zlib's default level, as the whole-picture
    // grey writer measured best for thumbnails.
    png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png_, info_);
    return true;
  }

  util::Result<void, std::string> write_rows(std::span<const uint8_t> rows) override {
    const auto row_bytes = static_cast<std::size_t>(width_);
    if (failed_ || rows.size() % row_bytes != 0 ||
        rows.size() / row_bytes > static_cast<std::size_t>(height_ - written_))
      return fail("PNG: rows do not match the image");
    if (setjmp(png_jmpbuf(png_))) return fail("PNG: encoding failed");
    for (std::size_t at = 0; at < rows.size(); at += row_bytes) {
      png_write_row(png_, const_cast<png_bytep>(rows.data() + at));
      ++written_;
    }
    return {};
  }

  util::Result<void, std::string> finish() override {
    if (failed_ || written_ != height_) return fail("PNG: rows do not match the image");
    if (setjmp(png_jmpbuf(png_))) return fail("PNG: encoding failed");
    png_write_end(png_, nullptr);
    return {};
  }

  std::string start_failure() const { return failure_text(failure_, "PNG: encoding failed"); }

 private:
  util::Result<void, std::string> fail(const char* otherwise) {
    failed_ = true;
    return util::fail(failure_.sink_failed ? std::string("PNG: writing failed")
                                           : failure_text(failure_, otherwise));
  }

  static void write_piece(png_structp png, png_bytep data, png_size_t length) {
    auto* self = static_cast<Gray8RowWriter*>(png_get_io_ptr(png));
    if (!self->sink_(std::span<const uint8_t>(data, length))) {
      self->failure_.sink_failed = true;
      png_error(png, "writing failed");
    }
  }

  int width_;
  int height_;
  PngSink sink_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  Failure failure_;
  int written_ = 0;
  bool failed_ = false;
};

}  // namespace

util::Result<Bytes, std::string> encode_png_rgb(int width, int height,
                                                std::span<const uint8_t> rgb) {
  return encode(width, height, 8, PNG_COLOR_TYPE_RGB, 3 * static_cast<std::size_t>(width), rgb);
}

util::Result<Bytes, std::string> encode_png_indexed(int width, int height, int bit_depth,
                                                    std::span<const uint8_t> palette_rgb,
                                                    std::span<const uint8_t> indices) {
  // The palette may have at most 2^bit_depth colours: at depth 2 that is 4 colours, or 12 bytes.
  const bool depth_ok = bit_depth == 1 || bit_depth == 2 || bit_depth == 4;
  if (!depth_ok || palette_rgb.empty() || palette_rgb.size() % 3 != 0 ||
      palette_rgb.size() / 3 > (std::size_t{1} << bit_depth))
    return util::fail(std::string("PNG: bad palette"));
  // Each row is padded to a whole byte: 10 pixels at depth 2 are 20 bits, so 3 bytes.
  const std::size_t row_bytes = (static_cast<std::size_t>(width) * bit_depth + 7) / 8;
  return encode(width, height, bit_depth, PNG_COLOR_TYPE_PALETTE, row_bytes, indices,
                {palette_rgb, true});
}

util::Result<std::unique_ptr<PngRowWriter>, std::string> start_png_gray8(int width, int height,
                                                                         PngSink sink) {
  if (width <= 0 || height <= 0)
    return util::fail(std::string("PNG: image size does not match its pixels"));
  auto writer = std::make_unique<Gray8RowWriter>(width, height, std::move(sink));
  if (!writer->start()) return util::fail(writer->start_failure());
  return std::unique_ptr<PngRowWriter>(std::move(writer));
}

util::Result<Image, std::string> decode_png_rgb(std::span<const uint8_t> png_bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png_bytes.data(), png_bytes.size()))
    return util::fail(std::string("PNG: not a PNG file"));
  image.format = PNG_FORMAT_RGB;
  Image out;
  out.channels = 3;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.samples.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.samples.data(), 0, nullptr)) {
    png_image_free(&image);
    return util::fail(std::string("PNG: decoding failed"));
  }
  return out;
}

// No exception leaves the module (the program and the module may each carry
// a C++ runtime of their own): memory that runs out is a failure of the call.
template <auto function, typename... Args>
auto guarded(Args... args) -> decltype(function(args...)) {
  try {
    return function(std::move(args)...);
  } catch (const std::bad_alloc&) {
    return util::fail(std::string(k_out_of_memory));
  }
}

}  // namespace format::libpng

// The module's entry point, the only symbol it exports.
extern "C" __attribute__((visibility("default"))) const format::PngCodec* luxo_png_codec_v2(
    std::uint64_t layout) {
  using namespace format::libpng;
  static constexpr format::PngCodec codec{
      guarded<encode_png_rgb, int, int, std::span<const uint8_t>>,
      guarded<encode_png_indexed, int, int, int, std::span<const uint8_t>,
              std::span<const uint8_t>>,
      guarded<decode_png_rgb, std::span<const uint8_t>>,
      guarded<start_png_gray8, int, int, format::PngSink>,
  };
  return layout == format::k_png_module_layout ? &codec : nullptr;
}
