/*
 * Decodes the committed JPEG frames with Qt, keeps the top-left 1014 x 734 pixels of each as
 * 24-bit RGB, and tells which of them a read-back of the window shows. The exact path checks a
 * fixed set of probe pixels and then the whole area, comparing only the bits set in the read's
 * `significant` mask. The scaled path works differently: DeviceArea finds the device pixels to
 * read, ToLogical averages them back to logical pixels, Nearest ranks the frames by their probe
 * differences, and WorstTile decides whether the nearest frame is close enough. Describe and
 * DescribeScaled only build failure text. Committed builds the set once, and the constructor
 * throws before any lookup can run on missing frames.
 */
#include "frames.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace wintest {
namespace {

// Every file must be this size; the visible area lies inside it, so reading its rows and columns
// from each scan line stays in bounds.
constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;
constexpr std::size_t kProbeCount = 4096;

// Two digits wide: frame 7 gives "/frame07.jpg", appended to the directory as given.
std::string FramePath(const std::string& directory, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame%02d.jpg", frame);
  return directory + name;
}

// Looks at the low three bytes only, so alpha is ignored. For example, 0x102030 against 0x10252A
// gives channel deltas 6, 5 and 0, so the result is 6.
int ChannelDelta(std::uint32_t a, std::uint32_t b) {
  int largest = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int delta =
        std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    largest = std::max(largest, delta);
  }
  return largest;
}

// The differences of the three channels, added up.
long ChannelSum(std::uint32_t a, std::uint32_t b) {
  // Ranges from 0 to 765 per pixel; WorstTile divides by 3 per pixel to get a mean per channel.
  long sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  }
  return sum;
}

// Six hex digits for a value whose top byte is clear, as every mask and pixel here is; for
// example, 0x00FF00 gives "#00ff00".
std::string Hex(std::uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06x", rgb);
  return text;
}

}  // namespace

// Frames go in file order, so a frame's index in visible_ is its number. The first file that fails
// throws, and nothing is kept.
FrameSet::FrameSet(const std::string& directory) {
  for (int frame = 0; frame < kFrameCount; ++frame) {
    const std::string path = FramePath(directory, frame);
    QImage image;
    if (!image.load(QString::fromStdString(path), "JPEG")) {
      throw std::runtime_error("cannot decode " + path);
    }
    if (image.width() != kFrameWidth || image.height() != kFrameHeight) {
      throw std::runtime_error(path + " is not 1024 x 768");
    }
    // The program draws what Qt decodes, as 32-bit RGB; so must we.
    image = image.convertToFormat(QImage::Format_RGB32);

    Pixels visible;
    visible.width = kVisibleArea.width;
    visible.height = kVisibleArea.height;
    visible.rgb.resize(static_cast<std::size_t>(visible.width) *
                       static_cast<std::size_t>(visible.height));
    // The copy starts at frame pixel (0, 0): kVisibleArea's x and y place it in the window, not in
    // the frame. The alpha byte is cleared so that comparisons see only RGB.
    for (int y = 0; y < visible.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
      std::uint32_t* out = visible.rgb.data() +
                           static_cast<std::size_t>(y) * static_cast<std::size_t>(visible.width);
      for (int x = 0; x < visible.width; ++x) out[x] = row[x] & 0x00FFFFFFu;
    }
    visible_.push_back(std::move(visible));
  }

  // A fixed pseudo-random spread: a regular grid could line up with the
  // artwork's structure and miss the parts that differ.
  const std::size_t area = visible_.front().rgb.size();
  // A fixed seed and step give the same probes in every run. The high bits are taken because the
  // low bits of such a generator repeat in short cycles. A probe may repeat, which only costs one
  // extra comparison.
  std::uint64_t state = 0x2545F4914F6CDD1DULL;
  for (std::size_t i = 0; i < kProbeCount; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    probes_.push_back(static_cast<std::size_t>(state >> 33) % area);
  }
}

// Decoded on the first call only; if decoding throws, the exception reaches the caller and the
// next call tries again.
const FrameSet& FrameSet::Committed() {
  static const FrameSet frames(H12_FRAMES_DIR);
  return frames;
}

std::optional<int> FrameSet::Identify(const Pixels& pixels) const {
  if (pixels.width != kVisibleArea.width || pixels.height != kVisibleArea.height)
    return std::nullopt;
  // XOR and then mask, so differences in the bits the screen drops are ignored. For example, with
  // mask 0xF8FCF8, pixels 0x000007 and 0x000000 count as the same.
  const std::uint32_t mask = pixels.significant;
  const auto same = [mask](std::uint32_t a, std::uint32_t b) { return ((a ^ b) & mask) == 0; };
  for (int frame = 0; frame < kFrameCount; ++frame) {
    const Pixels& candidate = Visible(frame);
    // all_of stops at the first probe that differs, so a wrong frame usually costs only a few
    // comparisons.
    const bool probesMatch = std::all_of(probes_.begin(), probes_.end(), [&](std::size_t index) {
      return same(candidate.rgb[index], pixels.rgb[index]);
    });
    if (!probesMatch) continue;
    // Under the full mask the raw buffers can be compared with memcmp; otherwise each pixel is
    // compared through the mask. The sizes already match because of the check at the top.
    const bool allMatch =
        mask == 0xFFFFFFu
            ? std::memcmp(candidate.rgb.data(), pixels.rgb.data(),
                          pixels.rgb.size() * sizeof(std::uint32_t)) == 0
            : std::equal(candidate.rgb.begin(), candidate.rgb.end(), pixels.rgb.begin(), same);
    // The lowest matching frame wins, so two identical frames (see Indistinguishable) always
    // report the earlier one.
    if (allMatch) return frame;
  }
  return std::nullopt;
}

std::string FrameSet::Describe(const Pixels& pixels) const {
  if (pixels.width != kVisibleArea.width || pixels.height != kVisibleArea.height) {
    return "read " + std::to_string(pixels.width) + " x " + std::to_string(pixels.height) +
           " pixels, not the visible area";
  }
  const std::uint32_t mask = pixels.significant;
  const auto differ = [mask](std::uint32_t a, std::uint32_t b) { return ((a ^ b) & mask) != 0; };
  int nearest = 0;
  // Starts above any possible count, so frame 0 is always taken first; on ties the earlier frame
  // is kept.
  std::size_t fewest = pixels.rgb.size() + 1;
  for (int frame = 0; frame < kFrameCount; ++frame) {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pixels.rgb.size(); ++i)
      differing += differ(Visible(frame).rgb[i], pixels.rgb[i]);
    if (differing < fewest) {
      fewest = differing;
      nearest = frame;
    }
  }
  const Pixels& frame = Visible(nearest);
  int largestDelta = 0;
  // The box starts inverted; `right` stays -1 when no pixel differs, and the text then omits the
  // box.
  int left = pixels.width, top = pixels.height, right = -1, bottom = -1;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      if (!differ(frame.At(x, y), pixels.At(x, y))) continue;
      largestDelta =
          std::max(largestDelta, ChannelDelta(frame.At(x, y) & mask, pixels.At(x, y) & mask));
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  // Compares raw pixels, not masked ones, so the note is added only when the read is truly one
  // colour.
  const bool uniform = std::all_of(pixels.rgb.begin(), pixels.rgb.end(),
                                   [&](std::uint32_t rgb) { return rgb == pixels.rgb.front(); });
  std::string text = "nearest is frame " + std::to_string(nearest) + ": " + std::to_string(fewest) +
                     " of " + std::to_string(pixels.rgb.size()) + " pixels differ";
  if (mask != 0xFFFFFFu) text += " in the bits the screen holds (" + Hex(mask) + ")";
  if (right >= 0) {
    text += ", within columns " + std::to_string(left) + "-" + std::to_string(right) +
            " and rows " + std::to_string(top) + "-" + std::to_string(bottom) + ", by up to " +
            std::to_string(largestDelta) + " per channel";
  }
  if (uniform) text += "; the whole area is one colour, " + Hex(pixels.rgb.front());
  return text;
}

int FrameSet::Nearest(const Pixels& logical) const {
  int nearest = 0;
  // -1 means no frame has been scored yet.
  long fewest = -1;
  for (int frame = 0; frame < kFrameCount; ++frame) {
    long sum = 0;
    // Only the probes are summed, so this cost stays at 24 x 4096 pixels whatever the area's size.
    for (const std::size_t index : probes_) {
      sum += ChannelSum(Visible(frame).rgb[index], logical.rgb[index]);
    }
    if (fewest < 0 || sum < fewest) {
      fewest = sum;
      nearest = frame;
    }
  }
  return nearest;
}

TileDifference FrameSet::WorstTile(const Pixels& logical, int frame) const {
  const Pixels& expected = Visible(frame);
  TileDifference worst;
  // 32-pixel tiles. The last column of tiles is 22 wide (1014 - 992) and the last row is 30 tall
  // (734 - 704).
  for (int top = 0; top < logical.height; top += kTile) {
    for (int left = 0; left < logical.width; left += kTile) {
      const int right = std::min(left + kTile, logical.width);
      const int bottom = std::min(top + kTile, logical.height);
      long sum = 0;
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) sum += ChannelSum(expected.At(x, y), logical.At(x, y));
      }
      // The sum covers three channels per pixel. For example, a 22 x 30 tile summing 3960 gives
      // 3960 / 1980 = 2.0.
      const double mean = static_cast<double>(sum) / (3.0 * (right - left) * (bottom - top));
      // A strict comparison, so ties keep the earlier tile in row order. If every tile matches
      // exactly, the default (0, 0, 0) is returned.
      if (mean > worst.mean) worst = {left, top, mean};
    }
  }
  return worst;
}

std::optional<int> FrameSet::IdentifyScaled(const Pixels& logical) const {
  if (logical.width != kVisibleArea.width || logical.height != kVisibleArea.height)
    return std::nullopt;
  const int frame = Nearest(logical);
  // One tile beyond the tolerance rejects the frame, even if the other tiles all match.
  if (WorstTile(logical, frame).mean > kScaledTolerance) return std::nullopt;
  return frame;
}

std::string FrameSet::DescribeScaled(const Pixels& logical) const {
  if (logical.width != kVisibleArea.width || logical.height != kVisibleArea.height) {
    return "read " + std::to_string(logical.width) + " x " + std::to_string(logical.height) +
           " pixels, not the visible area";
  }
  const int frame = Nearest(logical);
  const TileDifference worst = WorstTile(logical, frame);
  char text[160];
  std::snprintf(
      text, sizeof text,
      "nearest is frame %d: its worst tile, at (%d, %d), differs by %.1f per channel on average",
      frame, worst.x, worst.y, worst.mean);
  return text;
}

// The edges are rounded, not the width, so neighbouring rectangles meet without gaps. For example,
// at ratio 1.5, kVisibleArea gives left 3 and right lround(1524), so the width is 1521.
Rect DeviceArea(const Rect& logical, double ratio) {
  const auto edge = [ratio](int at) { return static_cast<int>(std::lround(at * ratio)); };
  const int left = edge(logical.x);
  const int top = edge(logical.y);
  return {left, top, edge(logical.x + logical.width) - left,
          edge(logical.y + logical.height) - top};
}

Pixels ToLogical(const Pixels& device, double ratio) {
  // For each logical column (or row), the device columns it covers and how
  // much of each.
  struct Share {
    int at;
    double weight;
  };
  // Logical pixel i spans device coordinates [i*ratio, (i+1)*ratio). At ratio 1.5, i = 1 gives
  // device pixel 1 with weight 0.5 and device pixel 2 with weight 1.0. Any device index at or past
  // `available` is left out.
  const auto shares = [ratio](int count, int available) {
    std::vector<std::vector<Share>> all(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const double from = i * ratio;
      const double to = (i + 1) * ratio;
      for (auto d = static_cast<int>(std::floor(from)); d < to && d < available; ++d) {
        const double weight = std::min(to, d + 1.0) - std::max(from, static_cast<double>(d));
        if (weight > 0) all[static_cast<std::size_t>(i)].push_back({d, weight});
      }
    }
    return all;
  };
  const auto columns = shares(kVisibleArea.width, device.width);
  const auto rows = shares(kVisibleArea.height, device.height);
  // Full mask: the averaged values are judged against a tolerance, not compared bit by bit.
  Pixels logical{kVisibleArea.width, kVisibleArea.height, {}, 0xFFFFFF};
  logical.rgb.reserve(static_cast<std::size_t>(logical.width) *
                      static_cast<std::size_t>(logical.height));
  // Rows outer and columns inner, so push_back fills the pixels row by row, as the constructor
  // lays them out.
  for (const auto& row : rows) {
    for (const auto& column : columns) {
      double sum[3] = {0, 0, 0};
      double total = 0;
      for (const Share& r : row) {
        for (const Share& c : column) {
          const std::uint32_t pixel = device.At(c.at, r.at);
          const double weight = r.weight * c.weight;
          for (int channel = 0; channel < 3; ++channel)
            sum[channel] += weight * ((pixel >> (8 * channel)) & 0xFF);
          total += weight;
        }
      }
      std::uint32_t pixel = 0;
      for (int channel = 0; channel < 3; ++channel) {
        // The total is 0 only when no device pixel was covered; such a pixel comes out black.
        const double mean = total > 0 ? sum[channel] / total : 0;
        pixel |= static_cast<std::uint32_t>(std::lround(mean)) << (8 * channel);
      }
      logical.rgb.push_back(pixel);
    }
  }
  return logical;
}

// Compares every pair once: 276 full-area comparisons for 24 frames.
std::vector<std::pair<int, int>> FrameSet::Indistinguishable() const {
  std::vector<std::pair<int, int>> pairs;
  for (int a = 0; a < kFrameCount; ++a) {
    for (int b = a + 1; b < kFrameCount; ++b) {
      if (Visible(a).rgb == Visible(b).rgb) pairs.emplace_back(a, b);
    }
  }
  return pairs;
}

}  // namespace wintest
