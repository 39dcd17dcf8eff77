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

  // Pairs of frames whose visible areas are identical; such frames could
  // not be told apart on screen.
  std::vector<std::pair<int, int>> Indistinguishable() const;

 private:
  std::vector<Pixels> visible_;
  // Pixel indexes spread over the visible area; comparing them first
  // rejects a wrong frame without a full comparison.
  std::vector<std::size_t> probes_;
};

// Frames ahead from `from` to `to` going forward, 0 to 23.
inline int Ahead(int from, int to) { return ((to - from) % kFrameCount + kFrameCount) % kFrameCount; }

}  // namespace wintest
