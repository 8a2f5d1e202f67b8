/*
 * Turns a graphics screen into palette indexes at the size it takes in the terminal and writes
 * them as Sixel or kitty sequences; it also reads the replies that tell which protocol and cell
 * size to use. Replies are gathered by AnswerReader and then searched by protocol_from_answers and
 * text_area_from_answers. pixel_placement gives the size that scale_screen fills, and the encoders
 * take the result. For a Sixel update, first_changed_row helps to find the starting row and
 * encode_sixel_changes sends bands of six rows from there.
 */
#include "engine/backends/terminal/pixel_image.h"

#include <algorithm>
#include <optional>

#include "engine/format/png_writer.h"

namespace platform::terminal {
namespace {

// The leftmost pixel sits in the highest bits of its byte. With four colours x = 5 is in byte 1,
// shifted right by 4; with two colours it is in byte 0, shifted right by 2. The caller keeps x and
// y on the screen.
int screen_pixel(const Video& video, int x, int y) {
  const auto memory = video.memory();
  if (video.mode() == ScreenMode::four_colour)
    return (memory[line_offset(y) + x / 4] >> (2 * (3 - x % 4))) & 3;
  return (memory[line_offset(y) + x / 8] >> (7 - x % 8)) & 1;
}

constexpr char k_base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned a = bytes[i];
    // Bytes past the end count as zero bits, and '=' takes the place of the characters they would
    // fill: one byte left over gives two characters and "==".
    const unsigned b = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const unsigned c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const unsigned triple = a << 16 | b << 8 | c;
    out += k_base64[triple >> 18 & 63];
    out += k_base64[triple >> 12 & 63];
    out += i + 1 < bytes.size() ? k_base64[triple >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? k_base64[triple & 63] : '=';
  }
  return out;
}

// The sixel character for six bits, top pixel in bit 0, repeated `count`
// times.
void append_run(std::string& out, int bits, int count) {
  // Bits must be 0 to 63, which gives '?' for a blank sixel up to '~' for a full one.
  const char ch = static_cast<char>(63 + bits);
  // A repeat such as !4~ takes three characters, so up to three sixels are no longer when written
  // out.
  if (count > 3) {
    out += '!' + std::to_string(count) + ch;
  } else {
    out.append(static_cast<std::size_t>(count), ch);
  }
}

}  // namespace

// The parameters of the device attributes reply (ESC [ ? ... c), if whole.
std::optional<std::string_view> device_attributes(std::string_view answers) {
  const std::size_t start = answers.find("\x1b[?");
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = answers.find('c', start);
  if (end == std::string_view::npos) return std::nullopt;
  // For ESC [ ? 62;4 c this is "62;4". The view points into `answers`, and AnswerReader::feed
  // counts on that to work out where the reply ends.
  return answers.substr(start + 3, end - start - 3);
}

bool pixel_query_answered(std::string_view answers) {
  return device_attributes(answers).has_value();
}

bool AnswerReader::feed(std::string_view bytes) {
  if (whole_) return true;
  // The inner min keeps the subtraction from wrapping round; with 4000 bytes held, at most 96 more
  // are taken. The search then covers all that is held, so a reply split between two reads is
  // still found.
  answers_.append(bytes.substr(0, k_most_kept - std::min(k_most_kept, answers_.size())));
  const auto attributes = device_attributes(answers_);
  if (!attributes) return false;
  // Up to the reply's final 'c'.
  answers_.resize(static_cast<std::size_t>(attributes->data() - answers_.data()) +
                  attributes->size() + 1);
  whole_ = true;
  return true;
}

std::optional<PixelSize> text_area_from_answers(std::string_view answers) {
  // A malformed reply is passed over and the search goes on after it, so a good one later still
  // counts.
  for (std::size_t start = answers.find("\x1b[4;"); start != std::string_view::npos;
       start = answers.find("\x1b[4;", start + 1)) {
    // Two numbers, height then width, each of at most five digits.
    int numbers[2] = {0, 0};
    std::size_t at = start + 4;
    bool whole = true;
    for (int i = 0; i < 2 && whole; ++i) {
      const std::size_t first = at;
      // Up to six digits are read so that a number too long shows itself by its sixth, while the
      // value still fits an int.
      while (at < answers.size() && at - first < 6 && answers[at] >= '0' && answers[at] <= '9')
        numbers[i] = numbers[i] * 10 + (answers[at++] - '0');
      const char end = i == 0 ? ';' : 't';
      whole = at > first && at - first <= 5 && at < answers.size() && answers[at] == end;
      ++at;
    }
    // The reply has the height first: ESC [ 4 ; 600 ; 800 t becomes width 800 and height 600.
    if (whole && numbers[0] > 0 && numbers[1] > 0) return PixelSize{numbers[1], numbers[0]};
  }
  return std::nullopt;
}

PixelProtocol protocol_from_answers(std::string_view answers) {
  // Tested first, so a terminal that speaks both protocols gets kitty.
  if (answers.find("\x1b_Gi=31;OK") != std::string_view::npos) return PixelProtocol::kitty;
  const auto attributes = device_attributes(answers);
  if (!attributes) return PixelProtocol::none;
  std::string_view rest = *attributes;
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    // The whole parameter is compared: "62;4;22" has Sixel, while "64" or "14" alone does not.
    if (rest.substr(0, semicolon) == "4") return PixelProtocol::sixel;
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  return PixelProtocol::none;
}

IndexedImage scale_screen(const Video& video, int width, int height) {
  IndexedImage image;
  image.width = width;
  image.height = height;
  const bool four = video.mode() == ScreenMode::four_colour;
  const int source_width = four ? k_four_colour_width : k_graphics_width;
  for (int v = 0; v < (four ? 4 : 2); ++v)
    image.palette.push_back(four ? four_colour_rgb(video, v) : two_colour_rgb(v));
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  std::vector<int> source_x(width);
  // The columns are worked out once, as every row uses the same ones. Doubling both sides gives
  // the pixel's centre in whole numbers: from 320 to 640 pixels, x = 639 gives 1279 * 320 / 1280 =
  // 319, so the result stays below the source width.
  for (int x = 0; x < width; ++x)
    source_x[x] = static_cast<int>((2LL * x + 1) * source_width / (2LL * width));
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>((2LL * y + 1) * k_graphics_height / (2LL * height));
    for (int x = 0; x < width; ++x)
      image.pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<uint8_t>(screen_pixel(video, source_x[x], sy));
  }
  return image;
}

// Both cell sizes must be above zero, as they divide. With 80 x 25 cells of 10 x 20 the area is
// 800 x 500, the width min(800, 666, 2560) = 666 and the height 499; half the spare 134 pixels is
// 67, which rounds down to column 6.
PixelPlacement pixel_placement(int columns, int rows, int cell_width, int cell_height) {
  const int area_width = columns * cell_width;
  const int area_height = rows * cell_height;
  int width = std::min({area_width, area_height * 4 / 3, k_max_image_width});
  int height = std::min(width * 3 / 4, k_max_image_height);
  const int left = (area_width - width) / 2 / cell_width;
  const int top = (area_height - height) / 2 / cell_height;
  return {top, left, width, height};
}

std::optional<CellPixels> plausible_cell(int width, int height, int columns, int rows) {
  // Tested before the divisions below, which need columns and rows above zero.
  if (columns <= 0 || rows <= 0 || width <= 0 || height <= 0) return std::nullopt;
  const CellPixels cell{width / columns, height / rows};
  if (cell.width < 4 || cell.width > 128 || cell.height < 6 || cell.height > 256)
    return std::nullopt;
  return cell;
}

namespace {

// The height is given apart from the image because encode_sixel_changes sends only some of its
// rows.
std::string sixel_header(const IndexedImage& image, int height) {
  // Pixels left 0 keep the background; every pixel sent is drawn in its
  // colour.
  std::string out =
      "\x1bP0;1;0q\"1;1;" + std::to_string(image.width) + ";" + std::to_string(height);
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    const Rgb c = image.palette[i];
    // Colour parts go from 0 to 255 into per cent, rounded: 170 becomes 17127 / 255 = 67.
    out += "#" + std::to_string(i) + ";2;" + std::to_string((c.r * 100 + 127) / 255) + ";" +
           std::to_string((c.g * 100 + 127) / 255) + ";" + std::to_string((c.b * 100 + 127) / 255);
  }
  return out;
}

// How the sixels of a band are chosen.
enum class BandPixels {
  all,      // every pixel
  changed,  // only the pixels that changed, the others blank
  runs,     // the changed ones, and unchanged ones where that lengthens a run
};

// The data of the band of rows band to bottom (at most six) for one
// colour: bits of the pixels to draw, from the frame `before` when there is
// one.
void colour_bits(const IndexedImage& image, const IndexedImage* before, int band, int bottom,
                 int colour, BandPixels choice, std::vector<uint8_t>& bits) {
  int previous = -1;
  for (int x = 0; x < image.width; ++x) {
    // Required are the pixels that must be drawn, allowed all those of this colour; a bit outside
    // allowed would paint over another colour's pixel. `before` may be null only when the choice
    // is all.
    int required = 0;
    int allowed = 0;
    for (int dy = 0; dy < 6 && band + dy < bottom; ++dy) {
      const std::size_t i = static_cast<std::size_t>(band + dy) * image.width + x;
      if (image.pixels[i] != colour) continue;
      allowed |= 1 << dy;
      if (choice == BandPixels::all || before->pixels[i] != colour) required |= 1 << dy;
    }
    int b = required;
    // The sixel to the left is repeated when it covers all that is required and nothing that is
    // not allowed: with 7 before, required 1 and allowed 15, it stays 7. Otherwise a new run
    // starts with all allowed pixels, which gives the next columns the best chance to match.
    if (choice == BandPixels::runs) {
      // Drawing an unchanged pixel in its own colour again does no harm.
      if (previous >= 0 && (previous & required) == required && (previous & ~allowed) == 0)
        b = previous;
      else if (required != 0)
        b = allowed;
    }
    bits[x] = static_cast<uint8_t>(b);
    previous = b;
  }
}

// One band as Sixel data, without the new line that ends it.
std::string band_data(const IndexedImage& image, const IndexedImage* before, int band, int bottom,
                      BandPixels choice) {
  std::string out;
  // One buffer serves all colours, since colour_bits writes each entry anew.
  std::vector<uint8_t> bits(image.width);
  for (int colour = 0; colour < static_cast<int>(image.palette.size()); ++colour) {
    colour_bits(image, before, band, bottom, colour, choice, bits);
    // Trailing blank sixels need not be sent, nor a colour without any.
    int end = image.width;
    while (end > 0 && bits[end - 1] == 0) --end;
    if (end == 0) continue;
    // '$' goes back to the left edge of the same band, so the next colour is laid over the ones
    // before it.
    if (!out.empty()) out += '$';
    out += "#" + std::to_string(colour);
    for (int x = 0; x < end;) {
      int run = 1;
      while (x + run < end && bits[x + run] == bits[x]) ++run;
      append_run(out, bits[x], run);
      x += run;
    }
  }
  return out;
}

// Whether rows y to y + 5 (as far as the image goes) are the same in both.
bool same_band(const IndexedImage& a, const IndexedImage& b, int y) {
  // Holds only for images of equal size, which encode_sixel_changes makes sure of first. The last
  // band may have fewer than six rows.
  const auto from = static_cast<std::ptrdiff_t>(y) * a.width;
  const auto to = static_cast<std::ptrdiff_t>(std::min(y + 6, a.height)) * a.width;
  return std::equal(a.pixels.begin() + from, a.pixels.begin() + to, b.pixels.begin() + from);
}

}  // namespace

std::string encode_sixel(const IndexedImage& image) {
  std::string out = sixel_header(image, image.height);
  for (int band = 0; band < image.height; band += 6) {
    // No earlier frame is needed, as the choice all does not look at it.
    out += band_data(image, nullptr, band, image.height, BandPixels::all);
    if (band + 6 < image.height) out += '-';
  }
  return out + "\x1b\\";
}

int first_changed_row(const IndexedImage& image, const IndexedImage& before) {
  if (image.width != before.width || image.height != before.height ||
      image.palette != before.palette)
    return 0;
  // The size test above comes first because this reads as many pixels from `before` as `image`
  // has.
  const auto at = std::mismatch(image.pixels.begin(), image.pixels.end(), before.pixels.begin());
  if (at.first == image.pixels.end()) return image.height;
  return static_cast<int>((at.first - image.pixels.begin()) / image.width);
}

std::string encode_sixel_changes(const IndexedImage& image, const IndexedImage& before, int top) {
  if (image.width != before.width || image.height != before.height ||
      image.palette != before.palette)
    return encode_sixel(image);
  // Nothing after the last band that differs.
  int bottom = top;
  // Bands are counted from top, not from row 0: with top 20 the first covers rows 20 to 25. The
  // loop runs to the end, as a later band may differ after several that do not.
  for (int band = top; band < image.height; band += 6) {
    if (!same_band(image, before, band)) bottom = std::min(band + 6, image.height);
  }
  if (bottom == top) return {};
  // Each band that changed the shortest way: drawn whole, only what
  // changed, or what changed in runs as long as the pixels allow.
  std::string out = sixel_header(image, bottom - top);
  for (int band = top; band < bottom; band += 6) {
    if (!same_band(image, before, band)) {
      std::string best = band_data(image, &before, band, bottom, BandPixels::all);
      for (BandPixels choice : {BandPixels::changed, BandPixels::runs}) {
        std::string data = band_data(image, &before, band, bottom, choice);
        // On equal length the earlier choice stays.
        if (data.size() < best.size()) best = std::move(data);
      }
      out += best;
    }
    // Sent for unchanged bands too, or the next band would land six rows too high.
    if (band + 6 < bottom) out += '-';
  }
  return out + "\x1b\\";
}

std::string encode_kitty(const IndexedImage& image, int id) {
  // As a PNG, which the protocol takes as it is: a two-colour image in one
  // bit a pixel.
  util::Result<std::vector<uint8_t>, std::string> png = util::fail(std::string());
  const bool black_and_white = image.palette.size() == 2 && image.palette[0] == two_colour_rgb(0) &&
                               image.palette[1] == two_colour_rgb(1);
  if (black_and_white) {
    // Each row is filled up to whole bytes: 666 pixels take 84.
    const int row_bytes = (image.width + 7) / 8;
    std::vector<uint8_t> bits(static_cast<std::size_t>(row_bytes) * image.height);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (image.pixels[static_cast<std::size_t>(y) * image.width + x])
          bits[static_cast<std::size_t>(y) * row_bytes + x / 8] |=
              static_cast<uint8_t>(0x80 >> x % 8);
      }
    }
    png = format::encode_png_gray1(image.width, image.height, bits);
  } else {
    std::vector<uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (uint8_t index : image.pixels) {
      const Rgb c = image.palette[index];
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
    png = format::encode_png_rgb(image.width, image.height, rgb);
  }
  // A failed encoding gives an empty string, without the reason.
  if (!png) return {};
  const std::string data = base64(png.value());
  constexpr std::size_t k_chunk = 4096;
  std::string out;
  // 4096 is a multiple of four, so no base64 group is split. 10000 characters go as 4096, 4096 and
  // 1808, with m=1, m=1 and m=0.
  for (std::size_t at = 0; at < data.size(); at += k_chunk) {
    const bool more = at + k_chunk < data.size();
    out += "\x1b_G";
    // Only the first chunk describes the image. q=2 keeps the terminal from replying, as a reply
    // would arrive among the typed keys, and C=1 leaves the cursor where it is.
    if (at == 0) out += "a=T,f=100,q=2,C=1,i=" + std::to_string(id) + ",";
    out += std::string("m=") + (more ? "1" : "0") + ";" + data.substr(at, k_chunk) + "\x1b\\";
  }
  return out;
}

}  // namespace platform::terminal
