// JPEG decoding a strip of rows at a time, so that a picture can go where it
// is kept (the X server, say) without a whole-picture buffer on the way.
#pragma once

#include <cstdint>
#include <span>

namespace forms::qt {

// Where the decoded rows go.
class StripSink {
 public:
  virtual ~StripSink() = default;
  // The size of what follows, once, before any rows; false stops decoding.
  virtual bool Begin(int width, int height) = 0;
  // Rows firstRow to firstRow + rowCount - 1, top to bottom, `width` pixels
  // each with no padding between rows, as 0xffRRGGBB words in this machine's
  // byte order (QImage::Format_RGB32). False stops decoding.
  virtual bool Rows(const std::uint32_t* pixels, int firstRow, int rowCount) = 0;

 protected:
  StripSink() = default;
  StripSink(const StripSink&) = default;
  StripSink& operator=(const StripSink&) = default;
};

// How a decoding ended.
enum class DecodeResult {
  Decoded,      // every row went to the sink
  NotAPicture,  // the data is no picture this decoder reads (or no scale was)
  SinkStopped,  // the sink refused the size or a strip
};

// Decodes a JPEG picture enlarged or reduced by `scale` (1: as it is) and
// hands over its top-left part that fits in maxWidth x maxHeight (the whole
// picture where it is smaller; at least one pixel, whatever the maxima), in
// strips of at most stripRows rows. Scales of whole eighths up to 2 come
// straight from the decoder; any other is decoded at the nearest of them and
// resized from there with a bilinear filter. Warnings about slightly damaged data are not errors, as in other
// viewers: the picture decodes as well as it can.
DecodeResult DecodeJpegStrips(std::span<const unsigned char> data, double scale, int maxWidth,
                              int maxHeight, int stripRows, StripSink& sink);

}  // namespace forms::qt
