// The surface drawn by requests to the X server: the pictures live there in
// pixmaps, made once at the size the screen shows them, and showing one is
// a copy inside the server.
//
// X requests count in device pixels, Qt's widgets in logical ones, and on a
// scaled screen (a ratio other than 1) the two differ. This is the only
// place that converts: a logical rectangle covers the device pixels between
// its edges, each edge multiplied by the ratio and rounded, as Qt places the
// native window itself. So neighbouring rectangles meet without a seam or an
// overlap at any ratio, fractional ones too.
#pragma once

#include <QImage>
#include <QPoint>
#include <cstdint>
#include <span>
#include <vector>

#include "forms/qt/server_picture.h"
#include "forms/qt/surface_drawing.h"

struct xcb_connection_t;

namespace forms::qt {

class PictureSurface;

class ServerDrawing final : public SurfaceDrawing {
 public:
  // Draws on the surface's native window, of `depth` bits (x11::DirectDepth).
  ServerDrawing(PictureSurface& surface, xcb_connection_t* connection, std::uint8_t depth);

  // Made at the screen's size: the frame enlarged by the ratio while it is
  // decoded, and only what the window can show of it kept.
  LoadedPictures Load(std::span<const QString> resources) override;
  bool Take(const Picture& picture) override;
  void Paint(const QRegion& region) override;
  void PaintNow(const QRect& area) override;
  bool PaintsThroughQt() const override { return false; }
  void Resized() override { border_.clear(); }

 private:
  // The device pixels that a logical rectangle of the surface covers.
  QRect Device(const QRect& logical) const;
  void PaintInner(const QRect& area, const QRect& inner);
  void PaintBorder(const QRegion& area);

  PictureSurface& surface_;
  xcb_connection_t* connection_;
  std::uint8_t depth_;
  // Device pixels to the logical pixel, as the pictures were made for.
  double ratio_;
  x11::ServerCanvas canvas_;
  const x11::ServerPicture* held_ = nullptr;
  // The border strips at device size and where they go, made once per size.
  std::vector<std::pair<QPoint, QImage>> border_;
};

}  // namespace forms::qt
