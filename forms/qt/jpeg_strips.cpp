#include "forms/qt/jpeg_strips.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstring>

#include <jpeglib.h>

#include "forms/qt/strip_resampler.h"

namespace forms::qt {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the decoding function, which then gives up.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void JumpOut(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void Silent(j_common_ptr /*info*/) {}

// The byte order of 0xffRRGGBB in memory on this machine, with the fourth
// byte set to 0xff rather than left undefined.
constexpr J_COLOR_SPACE kHostRgb32 =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

// The decoder scales by n/8 for n from 1 to 16.
constexpr unsigned int kEighth = 8;
constexpr int kMostEighths = 16;

// Everything between setjmp and the end of decoding is plain C data, so the
// jump back skips no destructor.
DecodeResult Decode(jpeg_decompress_struct& info, std::span<const unsigned char> data, int eighths,
                    int maxWidth, int maxHeight, int stripRows, StripSink& sink) {
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return DecodeResult::NotAPicture;
  info.out_color_space = kHostRgb32;
  // The inverse transform itself makes the picture that size: no pass over
  // the pixels afterwards, and at 8/8 the very pixels of a plain decoding.
  info.scale_num = static_cast<unsigned int>(eighths);
  info.scale_denom = kEighth;
  jpeg_start_decompress(&info);
  if (info.output_components != 4) return DecodeResult::NotAPicture;

  const int fullWidth = static_cast<int>(info.output_width);
  const int width = std::min(fullWidth, maxWidth);
  const int height = std::min(static_cast<int>(info.output_height), maxHeight);
  const int rows = std::max(1, std::min(stripRows, height));
  if (width <= 0 || height <= 0) return DecodeResult::NotAPicture;
  if (!sink.Begin(width, height)) return DecodeResult::SinkStopped;

  // Freed with the decompressor, by either way out of here.
  const auto fullStride = static_cast<std::size_t>(fullWidth) * 4U;
  auto* strip = static_cast<unsigned char*>(
      (*info.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                               fullStride * static_cast<std::size_t>(rows)));
  auto* rowPointers = static_cast<JSAMPARRAY>(
      (*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                               sizeof(JSAMPROW) * static_cast<std::size_t>(rows)));
  for (int row = 0; row < rows; ++row)
    rowPointers[row] = strip + fullStride * static_cast<std::size_t>(row);

  const auto stride = static_cast<std::size_t>(width) * 4U;
  for (int first = 0; first < height;) {
    const int wanted = std::min(rows, height - first);
    int got = 0;
    while (got < wanted) {
      got += static_cast<int>(
          jpeg_read_scanlines(&info, rowPointers + got, static_cast<JDIMENSION>(wanted - got)));
    }
    // Rows packed to the kept width: each moves down, never over a row
    // still to be moved.
    if (stride != fullStride) {
      for (int row = 1; row < wanted; ++row) {
        std::memmove(strip + stride * static_cast<std::size_t>(row), rowPointers[row], stride);
      }
    }
    // The pool hands out blocks aligned for any type.
    if (!sink.Rows(reinterpret_cast<const std::uint32_t*>(strip), first, wanted)) {
      return DecodeResult::SinkStopped;
    }
    first += wanted;
  }
  // The rest of the picture is not needed.
  jpeg_abort_decompress(&info);
  return DecodeResult::Decoded;
}

// Where libjpeg's error exit jumps back to: the data is no picture it reads.
DecodeResult DecodeOrJumpBack(std::span<const unsigned char> data, int eighths, int maxWidth,
                              int maxHeight, int stripRows, StripSink& sink) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JumpOut;
  errors.base.output_message = Silent;
  jpeg_create_decompress(&info);
  volatile DecodeResult result = DecodeResult::NotAPicture;
  if (setjmp(errors.jump) == 0) {
    result = Decode(info, data, eighths, maxWidth, maxHeight, stripRows, sink);
  }
  jpeg_destroy_decompress(&info);
  return result;
}

}  // namespace

DecodeResult DecodeJpegStrips(std::span<const unsigned char> data, double scale, int maxWidth,
                              int maxHeight, int stripRows, StripSink& sink) {
  if (!(scale > 0 && scale < 1e6)) return DecodeResult::NotAPicture;
  // No sink is handed a picture of no pixels.
  maxWidth = std::max(1, maxWidth);
  maxHeight = std::max(1, maxHeight);
  const double wanted = scale * kEighth;
  const int eighths = std::clamp(static_cast<int>(std::lround(wanted)), 1, kMostEighths);
  if (std::abs(wanted - eighths) < 1e-9) {
    return DecodeOrJumpBack(data, eighths, maxWidth, maxHeight, stripRows, sink);
  }
  // Made out of the jump's reach: it owns memory of its own.
  StripResampler resampler(sink, wanted / eighths, maxWidth, maxHeight, stripRows);
  return DecodeOrJumpBack(data, eighths, resampler.SourceWidth(), resampler.SourceHeight(),
                          stripRows, resampler);
}

}  // namespace forms::qt
