#include "frames.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace wintest {
namespace {

constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;
constexpr std::size_t kProbeCount = 4096;

std::string FramePath(const std::string& directory, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame%02d.jpg", frame);
  return directory + name;
}

int ChannelDelta(std::uint32_t a, std::uint32_t b) {
  int largest = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int delta = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    largest = std::max(largest, delta);
  }
  return largest;
}

std::string Hex(std::uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06x", rgb);
  return text;
}

}  // namespace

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
    visible.rgb.resize(static_cast<std::size_t>(visible.width) * static_cast<std::size_t>(visible.height));
    for (int y = 0; y < visible.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
      std::uint32_t* out = visible.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(visible.width);
      for (int x = 0; x < visible.width; ++x) out[x] = row[x] & 0x00FFFFFFu;
    }
    visible_.push_back(std::move(visible));
  }

  // A fixed pseudo-random spread: a regular grid could line up with the
  // artwork's structure and miss the parts that differ.
  const std::size_t area = visible_.front().rgb.size();
  std::uint64_t state = 0x2545F4914F6CDD1DULL;
  for (std::size_t i = 0; i < kProbeCount; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    probes_.push_back(static_cast<std::size_t>(state >> 33) % area);
  }
}

const FrameSet& FrameSet::Committed() {
  static const FrameSet frames(H12_FRAMES_DIR);
  return frames;
}

std::optional<int> FrameSet::Identify(const Pixels& pixels) const {
  if (pixels.width != kVisibleArea.width || pixels.height != kVisibleArea.height) return std::nullopt;
  const std::uint32_t mask = pixels.significant;
  const auto same = [mask](std::uint32_t a, std::uint32_t b) { return ((a ^ b) & mask) == 0; };
  for (int frame = 0; frame < kFrameCount; ++frame) {
    const Pixels& candidate = Visible(frame);
    const bool probesMatch = std::all_of(probes_.begin(), probes_.end(), [&](std::size_t index) {
      return same(candidate.rgb[index], pixels.rgb[index]);
    });
    if (!probesMatch) continue;
    const bool allMatch =
        mask == 0xFFFFFFu
            ? std::memcmp(candidate.rgb.data(), pixels.rgb.data(), pixels.rgb.size() * sizeof(std::uint32_t)) == 0
            : std::equal(candidate.rgb.begin(), candidate.rgb.end(), pixels.rgb.begin(), same);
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
  std::size_t fewest = pixels.rgb.size() + 1;
  for (int frame = 0; frame < kFrameCount; ++frame) {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pixels.rgb.size(); ++i) differing += differ(Visible(frame).rgb[i], pixels.rgb[i]);
    if (differing < fewest) {
      fewest = differing;
      nearest = frame;
    }
  }
  const Pixels& frame = Visible(nearest);
  int largestDelta = 0;
  int left = pixels.width, top = pixels.height, right = -1, bottom = -1;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      if (!differ(frame.At(x, y), pixels.At(x, y))) continue;
      largestDelta = std::max(largestDelta, ChannelDelta(frame.At(x, y) & mask, pixels.At(x, y) & mask));
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  const bool uniform = std::all_of(pixels.rgb.begin(), pixels.rgb.end(),
                                   [&](std::uint32_t rgb) { return rgb == pixels.rgb.front(); });
  std::string text = "nearest is frame " + std::to_string(nearest) + ": " + std::to_string(fewest) +
                     " of " + std::to_string(pixels.rgb.size()) + " pixels differ";
  if (mask != 0xFFFFFFu) text += " in the bits the screen holds (" + Hex(mask) + ")";
  if (right >= 0) {
    text += ", within columns " + std::to_string(left) + "-" + std::to_string(right) + " and rows " +
            std::to_string(top) + "-" + std::to_string(bottom) + ", by up to " +
            std::to_string(largestDelta) + " per channel";
  }
  if (uniform) text += "; the whole area is one colour, " + Hex(pixels.rgb.front());
  return text;
}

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
