// How the picture surface's pixels reach the screen. One of two ways is
// chosen once, when the window is built: through Qt's painter and the
// window's backing store (PainterDrawing), or by requests to the X server,
// which keeps the pictures (ServerDrawing). The surface itself works in
// Qt's logical pixels only and leaves every pixel to its drawing.
#pragma once

#include <QRect>
#include <QRegion>
#include <QString>
#include <span>
#include <string>
#include <vector>

#include "forms/runtime.h"

namespace forms::qt {

struct LoadedPictures {
  std::vector<PictureRef> pictures;  // in the order of the resources; null where one failed
  // Why not all of them could be made, as one line; empty when all were.
  std::string problem;
};

class SurfaceDrawing {
 public:
  virtual ~SurfaceDrawing() = default;

  // Decodes embedded pictures into pictures this drawing shows, ready to be
  // put on screen as they are.
  virtual LoadedPictures Load(std::span<const QString> resources) = 0;

  // What Paint shows from now on; false (and nothing changed) for a
  // picture that Load did not make.
  virtual bool Take(const Picture& picture) = 0;

  // Paints `region` of the surface (its own coordinates), from its paint
  // event: the border, the picture from the inner area's top-left, clipped
  // to the inner area, and the surface's background where the picture does
  // not reach.
  virtual void Paint(const QRegion& region) = 0;

  // Paints `area` outside Qt's own repainting and returns once it is on
  // screen.
  virtual void PaintNow(const QRect& area) = 0;

  // Whether Qt paints the surface (its painter, the backing store); if not,
  // Qt must leave its pixels alone.
  virtual bool PaintsThroughQt() const = 0;

  // The surface's size changed: whatever was made for the old size goes.
  virtual void Resized() {}

 protected:
  SurfaceDrawing() = default;
  SurfaceDrawing(const SurfaceDrawing&) = default;
  SurfaceDrawing& operator=(const SurfaceDrawing&) = default;
};

}  // namespace forms::qt
