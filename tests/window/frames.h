// Which frame is on screen, told from pixels read back from the window.
//
// The committed frame files are decoded here with the program's own decoder
// (Qt's), so a frame read back from the window must equal its decoded
// picture pixel for pixel: any difference is a fault in decoding, placement,
// clipping or drawing, never tolerance to tune. A screen of fewer bits per
// channel keeps only the top bits of each channel, and so is compared in
// those bits alone (Pixels::significant), still exactly.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "x11_harness.h"

namespace wintest {

inline constexpr int kFrameCount = 24;

// The part of a frame that the window shows: frame columns 0-1013 and rows
// 0-733, at client pixel (2, 2), inside the surface's 2-pixel border.
inline constexpr Rect kVisibleArea{2, 2, 1014, 734};

// On a scaled screen (`ratio` device pixels to Qt's logical pixel, as the
// desktop's Xft.dpi or QT_SCALE_FACTOR makes it) the device pixels that a
// logical rectangle of a window covers: those between its edges, each
// multiplied by the ratio and rounded, as Qt places its windows.
Rect DeviceArea(const Rect& logical, double ratio);

// The pixels read over DeviceArea(kVisibleArea, ratio), brought back to one
// pixel per logical pixel of kVisibleArea: each is the mean of the device
// pixels it covers, weighted by how much of each it covers.
Pixels ToLogical(const Pixels& device, double ratio);

// Where two pictures of the visible area differ most: the square tile of
// kTile x kTile pixels (fewer at the edges) with the largest mean difference
// per channel.
struct TileDifference {
  int x = 0;  // the tile's top-left pixel
  int y = 0;
  double mean = 0;
};
inline constexpr int kTile = 32;

// A scaled frame brought back by ToLogical keeps the frame in every tile
// within this mean difference per channel: the smoothing of the scaling and
// of a 16-bit screen's few levels stay within 8. The worst tile of any other
// frame differs by 90 or more: the model moves in every part of the
// picture from one frame to the next.
inline constexpr double kScaledTolerance = 12.0;

class FrameSet {
 public:
  // Decodes frame00.jpg ... frame23.jpg from `directory` and keeps their
  // visible areas. Throws std::runtime_error if a file is missing, cannot be
  // decoded or is not 1024 x 768.
  explicit FrameSet(const std::string& directory);

  // The frames committed with the source, decoded once per test program.
  static const FrameSet& Committed();

  const Pixels& Visible(int frame) const { return visible_[static_cast<std::size_t>(frame)]; }

  // The frame whose visible area equals `pixels` in every pixel, in every
  // bit significant in `pixels`, if any.
  std::optional<int> Identify(const Pixels& pixels) const;

  // For a failure message: how `pixels` differs from the nearest frame.
  std::string Describe(const Pixels& pixels) const;

  // The frame that `logical` (ToLogical of a scaled read) shows: the one
  // within kScaledTolerance in every tile, if any. A screen's scaling
  // smooths the frame, so exact pixels cannot be asked of it.
  std::optional<int> IdentifyScaled(const Pixels& logical) const;
  // For a failure message: the nearest frame and its worst tile.
  std::string DescribeScaled(const Pixels& logical) const;
  TileDifference WorstTile(const Pixels& logical, int frame) const;

  // Pairs of frames whose visible areas are identical; such frames could
  // not be told apart on screen.
  std::vector<std::pair<int, int>> Indistinguishable() const;

 private:
  std::vector<Pixels> visible_;
  // The frame whose probes are nearest to `logical` on average.
  int Nearest(const Pixels& logical) const;

  // Pixel indexes spread over the visible area; comparing them first
  // rejects a wrong frame without a full comparison.
  std::vector<std::size_t> probes_;
};

// Frames ahead from `from` to `to` going forward, 0 to 23.
inline int Ahead(int from, int to) {
  return ((to - from) % kFrameCount + kFrameCount) % kFrameCount;
}

}  // namespace wintest
