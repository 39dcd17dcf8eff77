/*
 * Shrinks or enlarges a picture by weighting neighbouring pixels as its rows stream through,
 * holding only two rows resized across and one outgoing strip. Begin fixes the outgoing size and
 * the column taps. Rows then takes incoming rows in order, and each outgoing row is blended down
 * once its two source rows are in. A false from the next sink stops the flow.
 */
#include "forms/qt/strip_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace forms::qt {
namespace {

constexpr std::uint32_t kOne = 256;  // weights are 256ths

}  // namespace

StripResampler::StripResampler(StripSink& next, double factor, int width, int height, int stripRows)
    : next_(next),
      factor_(factor),
      width_(std::max(1, width)),
      height_(std::max(1, height)),
      stripRows_(std::max(1, stripRows)) {}

StripResampler::Tap StripResampler::TapFor(int index, int sourceSize) const {
  // Pixel centres line up: the centre of outgoing pixel i lies at
  // (i + 0.5) / factor in the incoming picture.
  const double at = (index + 0.5) / factor_ - 0.5;
  if (at <= 0) return {};
  auto first = static_cast<int>(std::floor(at));
  // For example, factor 2 and index 3 give at = 1.25, so first 1, second 2 and weight 64.
  auto weight = static_cast<std::uint32_t>(std::lround((at - first) * kOne));
  // A fraction that rounds up to a whole weight becomes the next pixel with no weight.
  if (weight == kOne) {
    ++first;
    weight = 0;
  }
  const int last = sourceSize - 1;
  // Near the last pixel both taps clamp to it with no weight, so reads stay inside the row.
  return {std::min(first, last), std::min(first + 1, last), first >= last ? 0 : weight};
}

int StripResampler::Needed(int size) const {
  if (size <= 0) return 0;
  // A size far beyond any picture leaves the tap unclamped: factor 2 and size 4 need source pixels
  // 0 to 2, so 3.
  const Tap last = TapFor(size - 1, 1 << 30);
  return last.second + 1;
}

bool StripResampler::Begin(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // The outgoing picture ends where the resized one does, which keeps at
  // least one pixel of a picture reduced to less.
  width_ = std::min(width_, std::max(1, static_cast<int>(std::lround(width * factor_))));
  height_ = std::min(height_, std::max(1, static_cast<int>(std::lround(height * factor_))));
  sourceWidth_ = width;
  sourceHeight_ = height;
  columns_.clear();
  for (int x = 0; x < width_; ++x) columns_.push_back(TapFor(x, width));
  // Two rows of four 16-bit channels per pixel, each holding its value times 256 until the
  // weighting down.
  resized_.assign(static_cast<std::size_t>(width_) * 4U * 2U, 0);
  strip_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(stripRows_), 0);
  stripFirst_ = 0;
  stripFilled_ = 0;
  nextRow_ = 0;
  return next_.Begin(width_, height_);
}

bool StripResampler::Rows(const std::uint32_t* pixels, int firstRow, int rowCount) {
  const auto rowWords = static_cast<std::size_t>(width_) * 4U;
  for (int r = 0; r < rowCount; ++r) {
    const int row = firstRow + r;
    // Across first, into the slot of this row's parity.
    const std::uint32_t* in =
        pixels + static_cast<std::ptrdiff_t>(r) * static_cast<std::ptrdiff_t>(sourceWidth_);
    // Two slots suffice: an outgoing row reads source rows first and first + 1, and rows arrive in
    // order, so each slot holds the latest row of its parity.
    std::uint16_t* out = resized_.data() + rowWords * static_cast<std::size_t>(row % 2);
    for (std::size_t x = 0; x < columns_.size(); ++x) {
      const Tap& tap = columns_[x];
      const std::uint32_t a = in[tap.first];
      const std::uint32_t b = in[tap.second];
      for (int channel = 0; channel < 4; ++channel) {
        const std::uint32_t shift = static_cast<std::uint32_t>(channel) * 8U;
        const std::uint32_t va = (a >> shift) & 0xFFU;
        const std::uint32_t vb = (b >> shift) & 0xFFU;
        out[x * 4 + static_cast<std::size_t>(channel)] =
            static_cast<std::uint16_t>(va * (kOne - tap.weight) + vb * tap.weight);
      }
    }
    // Then down: every outgoing row whose two neighbours have arrived.
    while (nextRow_ < height_) {
      const Tap tap = TapFor(nextRow_, sourceHeight_);
      // When enlarging, one incoming row can complete several outgoing rows; the loop stops at the
      // first one whose lower row is still to come.
      if (tap.second > row) break;
      const std::uint16_t* upper =
          resized_.data() + rowWords * static_cast<std::size_t>(tap.first % 2);
      const std::uint16_t* lower =
          resized_.data() + rowWords * static_cast<std::size_t>(tap.second % 2);
      if (!Emit(upper, lower, tap.weight)) return false;
    }
  }
  return true;
}

bool StripResampler::Emit(const std::uint16_t* upper, const std::uint16_t* lower,
                          std::uint32_t weight) {
  std::uint32_t* out =
      strip_.data() + static_cast<std::size_t>(stripFilled_) * static_cast<std::size_t>(width_);
  for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
    std::uint32_t pixel = 0;
    for (std::size_t channel = 0; channel < 4; ++channel) {
      const std::uint32_t sum =
          upper[x * 4 + channel] * (kOne - weight) + lower[x * 4 + channel] * weight;
      // The sum is the channel times 65536, and adding half before dividing rounds to the nearest
      // value.
      pixel |= ((sum + kOne * kOne / 2) / (kOne * kOne)) << (channel * 8);
    }
    out[x] = pixel;
  }
  ++stripFilled_;
  ++nextRow_;
  // The strip goes on when it is full or holds the last outgoing row.
  if (stripFilled_ < stripRows_ && nextRow_ < height_) return true;
  const bool taken = next_.Rows(strip_.data(), stripFirst_, stripFilled_);
  stripFirst_ = nextRow_;
  stripFilled_ = 0;
  return taken;
}

}  // namespace forms::qt
