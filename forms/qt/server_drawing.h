// The surface drawn by requests to the X server: the pictures live there in
// pixmaps, and showing one is a copy inside the server.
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

  // Only what the window can show of each picture is kept.
  LoadedPictures Load(std::span<const QString> resources) override;
  bool Take(const Picture& picture) override;
  void Paint(const QRegion& region) override;
  void PaintNow(const QRect& area) override;
  bool PaintsThroughQt() const override { return false; }
  void Resized() override { border_.clear(); }

 private:
  void PaintInner(const QRect& area, const QRect& inner);
  void PaintBorder(const QRegion& area);

  PictureSurface& surface_;
  xcb_connection_t* connection_;
  std::uint8_t depth_;
  x11::ServerCanvas canvas_;
  const x11::ServerPicture* held_ = nullptr;
  // The border strips, copied once per size into the form Put takes.
  std::vector<std::pair<QPoint, QImage>> border_;
};

}  // namespace forms::qt
