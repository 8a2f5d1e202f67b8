// Which image format a file holds, told by its first bytes and never by its
// name: batch conversion reads a file of one of these kinds as an image and
// any other file as printer art, as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace image {

enum class ImageKind { none, png, jpeg, gif, webp, tiff, bmp, pnm, pam };

// How many leading bytes image_kind_of looks at; a shorter file is judged
// on what it has.
inline constexpr std::size_t k_sniff_bytes = 512;

// The kind of image that starts with these bytes, or none. The signatures
// are checked strictly enough that a text file (one beginning "BM" or "P5
// runs", say) stays printer art: a BMP needs a known header size, a netpbm
// file its magic number followed by the width and height it declares.
ImageKind image_kind_of(std::span<const uint8_t> head);

// The width and height that a BMP, PAM, PNG, PNM or WebP header declares,
// read before the file goes to a decoder that would try to make room for
// them (libvips' WebP loader sets aside a whole image as it reads the
// header) or would refuse them in words of its own (libpng takes no more
// than a million pixels a row, libvips no more than ten million, and it
// reads a PNM whose size is larger as 1 x 1); nothing for the other kinds
// (their decoders read the header alone first) or a header that declares
// none.
struct DeclaredSize {
  uint64_t width = 0;
  uint64_t height = 0;
};
std::optional<DeclaredSize> declared_size(std::span<const uint8_t> file, ImageKind kind);

// What is wrong with a PBM, PGM or PPM file that libvips reads without a
// word: fewer pixels than its header declares (libvips makes up the missing
// pixels of a cut PBM, or of a cut file of the plain (text) kinds), or a
// maximum value that is not a number from 1 to 65535. Nothing when neither.
std::optional<std::string_view> netpbm_fault(std::span<const uint8_t> file);

// The format's usual name ("PNG", "JPEG", ...).
std::string_view to_string(ImageKind kind);

}  // namespace image
