#include "forms/qt/server_drawing.h"

#include <QPalette>

#include "forms/qt/picture_surface.h"

namespace forms::qt {

ServerDrawing::ServerDrawing(PictureSurface& surface, xcb_connection_t* connection,
                             std::uint8_t depth)
    : surface_(surface),
      connection_(connection),
      depth_(depth),
      canvas_(connection, static_cast<std::uint32_t>(surface.winId()), depth,
              surface.palette().window().color().rgb()) {}

LoadedPictures ServerDrawing::Load(std::span<const QString> resources) {
  // The window has a fixed size: the part of a frame it shows, from the
  // inner area's top-left, is all that is ever needed.
  const QRect inner = surface_.InnerRect();
  const QRect seen = surface_.VisibleInnerRect();
  const QSize keep(seen.right() - inner.left() + 1, seen.bottom() - inner.top() + 1);
  x11::ServerPictures made =
      x11::DecodeToServer(connection_, static_cast<std::uint32_t>(surface_.winId()), depth_, 1,
                          keep, resources);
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
  const QRect inner = surface_.InnerRect();
  if (!inner.contains(region.boundingRect())) PaintBorder(region);
  for (const QRect& rect : region & inner) PaintInner(rect, inner);
  canvas_.Flush();
}

void ServerDrawing::PaintNow(const QRect& area) {
  Paint(QRegion(area));
  canvas_.Finish();
}

void ServerDrawing::PaintInner(const QRect& area, const QRect& inner) {
  // Natural size, top-left on the inner area's top-left pixel; copying only
  // the needed part of the picture is the clipping.
  const QRect covered =
      held_ != nullptr ? area & QRect(inner.topLeft(), held_->size()) : QRect();
  if (!covered.isEmpty()) canvas_.Copy(*held_, covered.translated(-inner.topLeft()), covered.topLeft());
  if (covered == area) return;
  for (const QRect& rect : QRegion(area) - covered) canvas_.Fill(rect);
}

void ServerDrawing::PaintBorder(const QRegion& area) {
  if (border_.empty()) {
    for (const PictureSurface::BorderStrip& strip : surface_.BorderStrips()) {
      border_.emplace_back(strip.area.topLeft(), strip.image);
    }
  }
  for (const auto& [at, strip] : border_) {
    if (area.intersects(QRect(at, strip.size()))) canvas_.Put(strip, at);
  }
}

}  // namespace forms::qt
