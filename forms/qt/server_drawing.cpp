#include "forms/qt/server_drawing.h"

#include <QPalette>
#include <utility>

#include "forms/qt/picture_surface.h"

namespace forms::qt {
namespace {

// Where logical coordinate `at` falls on the device pixel grid.
int Edge(int at, double ratio) { return qRound(at * ratio); }

// `image` (one pixel per logical pixel of `logical`) enlarged to the device
// pixels between the rounded edges: each pixel becomes a block, all of one
// colour, so a line one logical pixel wide stays one line, as thick as the
// ratio makes it.
QImage Enlarged(const QImage& image, const QRect& logical, const QRect& device, double ratio) {
  if (device.size() == logical.size()) return image;
  auto sources = [ratio](int from, int count, int deviceFrom) {
    std::vector<int> map;
    for (int i = 0; i < count; ++i) {
      const int end = Edge(from + i + 1, ratio) - deviceFrom;
      while (static_cast<int>(map.size()) < end) map.push_back(i);
    }
    return map;
  };
  const std::vector<int> columns = sources(logical.x(), logical.width(), device.x());
  const std::vector<int> rows = sources(logical.y(), logical.height(), device.y());
  QImage enlarged(device.size(), QImage::Format_RGB32);
  for (int y = 0; y < device.height(); ++y) {
    const auto* in =
        reinterpret_cast<const QRgb*>(image.constScanLine(rows[static_cast<std::size_t>(y)]));
    auto* out = reinterpret_cast<QRgb*>(enlarged.scanLine(y));
    for (int x = 0; x < device.width(); ++x) out[x] = in[columns[static_cast<std::size_t>(x)]];
  }
  return enlarged;
}

}  // namespace

ServerDrawing::ServerDrawing(PictureSurface& surface, xcb_connection_t* connection,
                             std::uint8_t depth)
    : surface_(surface),
      connection_(connection),
      depth_(depth),
      ratio_(surface.devicePixelRatioF()),
      canvas_(connection, static_cast<std::uint32_t>(surface.winId()), depth,
              surface.palette().window().color().rgb()) {}

QRect ServerDrawing::Device(const QRect& logical) const {
  const QPoint topLeft(Edge(logical.left(), ratio_), Edge(logical.top(), ratio_));
  const QPoint end(Edge(logical.left() + logical.width(), ratio_),
                   Edge(logical.top() + logical.height(), ratio_));
  return {topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())};
}

LoadedPictures ServerDrawing::Load(std::span<const QString> resources) {
  // The window has a fixed size: the part of a frame it shows, from the
  // inner area's top-left, is all that is ever needed.
  const QRect inner = Device(surface_.InnerRect());
  const QRect seen = Device(surface_.VisibleInnerRect());
  const QSize keep(seen.right() - inner.left() + 1, seen.bottom() - inner.top() + 1);
  x11::ServerPictures made = x11::DecodeToServer(
      connection_, static_cast<std::uint32_t>(surface_.winId()), depth_, ratio_, keep, resources);
  LoadedPictures loaded;
  loaded.problem = std::move(made.problem);
  loaded.pictures.assign(made.pictures.begin(), made.pictures.end());
  return loaded;
}

bool ServerDrawing::Take(const Picture& picture) {
  const auto* held = dynamic_cast<const x11::ServerPicture*>(&picture);
  if (held == nullptr) return false;
  held_ = held;
  return true;
}

void ServerDrawing::Paint(const QRegion& region) {
  QRegion device;
  for (const QRect& rect : region) device += Device(rect);
  const QRect inner = Device(surface_.InnerRect());
  if (!inner.contains(device.boundingRect())) PaintBorder(device);
  for (const QRect& rect : device& inner) PaintInner(rect, inner);
  canvas_.Flush();
}

void ServerDrawing::PaintNow(const QRect& area) {
  Paint(QRegion(area));
  canvas_.Finish();
}

void ServerDrawing::PaintInner(const QRect& area, const QRect& inner) {
  // Natural size, top-left on the inner area's top-left pixel; copying only
  // the needed part of the picture is the clipping.
  const QRect covered = held_ != nullptr ? area & QRect(inner.topLeft(), held_->size()) : QRect();
  if (!covered.isEmpty())
    canvas_.Copy(*held_, covered.translated(-inner.topLeft()), covered.topLeft());
  if (covered == area) return;
  for (const QRect& rect : QRegion(area) - covered) canvas_.Fill(rect);
}

void ServerDrawing::PaintBorder(const QRegion& area) {
  if (border_.empty()) {
    for (const PictureSurface::BorderStrip& strip : surface_.BorderStrips()) {
      const QRect device = Device(strip.area);
      if (device.isEmpty()) continue;
      border_.emplace_back(device.topLeft(), Enlarged(strip.image, strip.area, device, ratio_));
    }
  }
  for (const auto& [at, strip] : border_) {
    if (area.intersects(QRect(at, strip.size()))) canvas_.Put(strip, at);
  }
}

}  // namespace forms::qt
