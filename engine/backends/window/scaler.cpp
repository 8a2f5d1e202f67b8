/*
 * Scales a frame to a rectangle of the window by working out beforehand, for each target column
 * and row, which source pixels it shows. scaled_rect picks the rectangle and may change the
 * scaling mode, so its result and the changed mode belong together in Scaler::prepare. That call
 * builds the taps and column runs that draw and region_of read, and has to be repeated when the
 * mode, frame size or rectangle changes. draw then works row by row and reuses rows it has already
 * scaled.
 */
#include "engine/backends/window/scaler.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {
namespace {

// a and b blended, weight/256 of b, per colour channel.
uint32_t blend(uint32_t a, uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  const uint32_t inverse = 256 - static_cast<uint32_t>(weight);
  const uint32_t w = static_cast<uint32_t>(weight);
  // Red and blue share one multiplication: the weights add up to 256, so blue reaches at most
  // 0xFF00 and cannot carry into red at bit 16, and red still fits in 32 bits.
  const uint32_t red_blue = ((a & 0xFF00FF) * inverse + (b & 0xFF00FF) * w) >> 8;
  const uint32_t green = ((a & 0x00FF00) * inverse + (b & 0x00FF00) * w) >> 8;
  return (red_blue & 0xFF00FF) | (green & 0x00FF00);
}

}  // namespace

std::vector<AxisTap> axis_taps(Scaling scaling, int source, int target) {
  std::vector<AxisTap> taps(static_cast<std::size_t>(std::max(target, 0)));
  if (source <= 0 || target <= 0) return taps;
  for (int i = 0; i < target; ++i) {
    AxisTap& tap = taps[i];
    // Integer scaling comes here too: its target is an exact multiple of the source, so every
    // source pixel gets the same number of target pixels.
    if (scaling != Scaling::sharp) {
      // Nearest neighbour: the source pixel under the target pixel's centre.
      tap.first = tap.second = static_cast<int>((int64_t{2 * i + 1} * source) / (2 * target));
      continue;
    }
    // Sharp: source pixels repeated `whole` times, then sampled linearly.
    const int whole = std::max(1, target / source);
    // For 200 rows scaled to 480, whole is 2 and repeated is 400. Target row 2 samples at 2.5 *
    // 400 / 480 - 0.5 = 1.583, between repeated rows 1 and 2, which are source rows 0 and 1, so
    // its weight is 149. Row 1 samples at 0.75, inside source row 0, and needs no blend.
    const int repeated = source * whole;
    const double at = std::clamp((i + 0.5) * repeated / target - 0.5, 0.0, repeated - 1.0);
    const int below = static_cast<int>(at);
    const int above = std::min(below + 1, repeated - 1);
    tap.first = below / whole;
    tap.second = above / whole;
    if (tap.first != tap.second) tap.weight = static_cast<int>(std::lround((at - below) * 256));
    // Rounding can reach 256, which is the second pixel alone. Storing that as weight 0 keeps
    // blended weights within 1 to 255.
    if (tap.weight == 256) {
      tap.first = tap.second;
      tap.weight = 0;
    }
    // An unblended tap names one source pixel twice, so region_of does not count a neighbour that
    // has no effect.
    if (tap.weight == 0) tap.second = tap.first;
  }
  return taps;
}

PictureRect scaled_rect(Scaling& scaling, int frame_width, int frame_height, int width,
                        int height) {
  if (scaling == Scaling::integer && frame_width > 0 && frame_height > 0) {
    // The shape of a 4:3 picture asks for frame_height * across / down
    // rows per frame_width columns: a whole number of each as near it as
    // fits.
    for (int across = width / frame_width; across >= 1; --across) {
      // A 640 x 200 frame in a 1920 x 1080 window has across = 3 and wanted = 7.2; only 5
      // multiples fit the height, which gives 1920 x 1000 at y = 40.
      const double wanted = 3.0 * frame_width * across / (4.0 * frame_height);
      const int down =
          std::min(std::max(1, static_cast<int>(std::lround(wanted))), height / frame_height);
      // The window is lower than the frame, which a smaller across would not change.
      if (down < 1) break;
      PictureRect rect{0, 0, frame_width * across, frame_height * down};
      rect.x = (width - rect.width) / 2;
      rect.y = (height - rect.height) / 2;
      return rect;
    }
    scaling = Scaling::sharp;
  }
  return picture_rect(width, height);
}

void Scaler::prepare(Scaling scaling, int frame_width, int frame_height, const PictureRect& rect) {
  rect_ = rect;
  x_taps_ = axis_taps(scaling, frame_width, rect.width);
  y_taps_ = axis_taps(scaling, frame_height, rect.height);
  x_runs_.clear();
  for (int i = 0; i < static_cast<int>(x_taps_.size()); ++i) {
    const AxisTap& tap = x_taps_[i];
    // Only unblended neighbours merge. A blended column keeps a run of its own, because scale_row
    // writes just one pixel for it.
    if (tap.weight == 0 && !x_runs_.empty() && x_runs_.back().weight == 0 &&
        x_runs_.back().first == tap.first) {
      ++x_runs_.back().count;
      continue;
    }
    x_runs_.push_back(Run{i, 1, tap.first, tap.second, tap.weight});
  }
}

void Scaler::scale_row(const uint32_t* source, int from, int to, uint32_t* out) const {
  // The run that holds `from`: the last one starting at or before it.
  auto run = std::upper_bound(x_runs_.begin(), x_runs_.end(), from,
                              [](int x, const Run& r) { return x < r.start; }) -
             1;
  // From here out is indexed by picture column, so the first pixel written is out[from].
  out -= from;
  for (; run != x_runs_.end() && run->start < to; ++run) {
    if (run->weight != 0) {
      out[run->start] = blend(source[run->first], source[run->second], run->weight) & 0xFFFFFF;
      continue;
    }
    const uint32_t pixel = source[run->first] & 0xFFFFFF;
    const int end = std::min(run->start + run->count, to);
    for (int x = std::max(run->start, from); x < end; ++x) out[x] = pixel;
  }
}

void Scaler::draw(const Frame& frame, const PictureRect& region, uint32_t* out,
                  std::size_t pitch) const {
  if (frame.width <= 0 || frame.height <= 0 || region.width <= 0) return;
  const int from = region.x - rect_.x;
  const int to = from + region.width;
  const auto frame_row = [&](int y) {
    return &frame.argb[static_cast<std::size_t>(y) * frame.width];
  };
  // The frame row a blended row blends in, scaled, kept for the next blended
  // row between the same two frame rows.
  lower_.resize(static_cast<std::size_t>(region.width));
  int lower_source = -1;
  const uint32_t* previous = nullptr;  // the row above, when it shows one frame row
  int previous_source = -1;
  for (int y = 0; y < region.height; ++y) {
    const AxisTap& ty = y_taps_[region.y + y - rect_.y];
    uint32_t* row = out + static_cast<std::size_t>(y) * pitch;
    if (ty.weight == 0) {
      if (previous_source == ty.first) {
        if (row != previous) std::copy_n(previous, region.width, row);
      } else if (lower_source == ty.first) {
        std::copy_n(lower_.data(), region.width, row);
      } else {
        scale_row(frame_row(ty.first), from, to, row);
      }
      previous = row;
      previous_source = ty.first;
      continue;
    }
    // A blended edge between two frame rows.
    if (lower_source != ty.second) {
      scale_row(frame_row(ty.second), from, to, lower_.data());
      lower_source = ty.second;
    }
    if (previous_source == ty.first) {
      for (int x = 0; x < region.width; ++x) row[x] = blend(previous[x], lower_[x], ty.weight);
    } else {
      scale_row(frame_row(ty.first), from, to, row);
      for (int x = 0; x < region.width; ++x) row[x] = blend(row[x], lower_[x], ty.weight);
    }
    // A blended row holds no single frame row, so the next row must not copy it.
    previous = nullptr;
    previous_source = -1;
  }
}

// Taps never step backwards along an axis, so the first and last touching pixels bound the whole
// span. With 200 rows scaled to 480, source row 1 touches target rows 2 to 4, blended edges
// included.
PictureRect Scaler::region_of(const PictureRect& source) const {
  // The span of target pixels whose taps reach into [from, to).
  auto span = [](const std::vector<AxisTap>& taps, int from, int to) {
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
      const bool touches = (taps[i].first >= from && taps[i].first < to) ||
                           (taps[i].second >= from && taps[i].second < to);
      if (!touches) continue;
      if (first < 0) first = i;
      last = i;
    }
    return std::pair(first, last < 0 ? -1 : last + 1);
  };
  const auto [x0, x1] = span(x_taps_, source.x, source.x + source.width);
  const auto [y0, y1] = span(y_taps_, source.y, source.y + source.height);
  // When shrinking, source pixels can fall between the taps; if none is touched, the region is
  // empty.
  if (x0 < 0 || y0 < 0) return {};
  return PictureRect{rect_.x + x0, rect_.y + y0, x1 - x0, y1 - y0};
}

}  // namespace platform::sdl
