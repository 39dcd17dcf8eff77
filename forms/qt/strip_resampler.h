// Resizing a picture by any factor while it is decoded, strip by strip: what
// the decoder's own scaling (whole eighths) cannot reach exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "forms/qt/jpeg_strips.h"

namespace forms::qt {

// A sink that takes the decoder's strips and hands `next` the picture
// resized by `factor` with a bilinear filter, cut to its top-left
// `width` x `height` pixels (less where the resized picture is smaller, but
// never less than one), in strips of at most `stripRows` rows. It holds two
// resized rows and one outgoing strip, never the picture. Meant for factors
// near 1 (the decoder gets within an eighth) and for enlarging.
class StripResampler final : public StripSink {
 public:
  StripResampler(StripSink& next, double factor, int width, int height, int stripRows);

  // How much of the incoming picture the outgoing part is made from, at
  // most: the decoder need not produce more.
  int SourceWidth() const { return Needed(width_); }
  int SourceHeight() const { return Needed(height_); }

  bool Begin(int width, int height) override;
  bool Rows(const std::uint32_t* pixels, int firstRow, int rowCount) override;

 private:
  // Where an outgoing column or row takes its value from: two neighbours
  // and the weight of the second, in 256ths.
  struct Tap {
    int first = 0;
    int second = 0;
    std::uint32_t weight = 0;
  };
  Tap TapFor(int index, int sourceSize) const;
  int Needed(int size) const;
  bool Emit(const std::uint16_t* upper, const std::uint16_t* lower, std::uint32_t weight);

  StripSink& next_;
  double factor_;
  int width_;
  int height_;
  int stripRows_;
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  std::vector<Tap> columns_;
  // The last two incoming rows resized across, as channels with 8 bits of
  // fraction; incoming row r sits at (r % 2).
  std::vector<std::uint16_t> resized_;
  std::vector<std::uint32_t> strip_;
  int stripFirst_ = 0;
  int stripFilled_ = 0;
  int nextRow_ = 0;  // the next outgoing row
};

}  // namespace forms::qt
