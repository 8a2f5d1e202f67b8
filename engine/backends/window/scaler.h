// Scaling the screen's frame to the picture in the window, done on the
// processor into the window's own pixels: a 640 x 200 frame costs less to
// scale than a graphics renderer costs to keep.
//
// Each axis is scaled on its own. Sharp scaling first repeats every pixel
// the largest whole number of times that fits, then filters linearly to the
// final size: only the pixels on the edge between two screen pixels blend,
// so no column or row is lost and strokes keep one width. Where the picture
// is a whole multiple of the frame the result is exactly the frame's pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/backends/window/frame.h"
#include "engine/platform/options.h"

namespace platform::sdl {

// One destination pixel along an axis: a blend of source pixels first and
// second, `weight`/256 of the second.
struct AxisTap {
  int first = 0;
  int second = 0;
  int weight = 0;
  bool operator==(const AxisTap&) const = default;
};

// The taps for scaling `source` pixels to `target` along an axis.
std::vector<AxisTap> axis_taps(Scaling scaling, int source, int target);

// Where the picture goes in a window of width x height for a frame of
// frame_width x frame_height: the 4:3 picture (picture_rect), or for integer
// scaling the largest whole multiples of the frame that fit with about that
// shape, centred. Integer scaling falls back to the 4:3 picture when not even
// one multiple fits; `scaling` then says sharp.
PictureRect scaled_rect(Scaling& scaling, int frame_width, int frame_height, int width, int height);

// A frame scaled to a picture rectangle, drawn a region at a time.
class Scaler {
 public:
  // Prepares for `frame`'s size scaled to `rect`.
  void prepare(Scaling scaling, int frame_width, int frame_height, const PictureRect& rect);

  // Writes the scaled pixels of region (window coordinates, inside the
  // picture) as 0x00RRGGBB rows: row y of the region goes to out + y * pitch.
  // A window row that shows the same frame row as the one above it is a copy
  // of it, and a row is made of runs of one repeated pixel; only the blended
  // edges of sharp scaling are blended, so a whole region drawn at once costs
  // little more than writing it.
  void draw(const Frame& frame, const PictureRect& region, uint32_t* out, std::size_t pitch) const;

  // The window region whose pixels depend on the frame pixels of `source`
  // (frame coordinates), clipped to the picture.
  PictureRect region_of(const PictureRect& source) const;

  const PictureRect& rect() const { return rect_; }

 private:
  // Target pixels [start, start + count) of a row: source pixel `first`, or
  // for a blended edge (count 1) `first` and `second` blended by `weight`.
  struct Run {
    int start = 0, count = 0;
    int first = 0, second = 0, weight = 0;
  };

  // The scaled pixels [from, to) of the picture row of `source` into out.
  void scale_row(const uint32_t* source, int from, int to, uint32_t* out) const;

  PictureRect rect_;
  std::vector<AxisTap> x_taps_, y_taps_;
  std::vector<Run> x_runs_;
  mutable std::vector<uint32_t> lower_;  // the second row of a blended row
};

}  // namespace platform::sdl
