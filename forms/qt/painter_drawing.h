// The surface drawn by Qt's painter into the window's backing store, where
// the X server cannot keep the pictures (a screen whose pixels are not
// 32-bit RGB) or there is no X server at all.
#pragma once

#include <QImage>
#include <span>

#include "forms/qt/surface_drawing.h"

namespace forms::qt {

class PictureSurface;

class PainterDrawing final : public SurfaceDrawing {
 public:
  explicit PainterDrawing(PictureSurface& surface) : surface_(surface) {}

  // Decoded into this process, at as many pixels as the screen shows for
  // each of the picture's (see DecodePictures).
  LoadedPictures Load(std::span<const QString> resources) override;
  bool Take(const Picture& picture) override;
  void Paint(const QRegion& region) override;
  void PaintNow(const QRect& area) override;
  bool PaintsThroughQt() const override { return true; }

 private:
  PictureSurface& surface_;
  const QImage* image_ = nullptr;  // the pixels of the picture taken
};

// The pictures decoded into this process, as Load makes them for a screen
// of `ratio` device pixels to the logical pixel.
LoadedPictures LoadDecodedPictures(std::span<const QString> resources, double ratio);

}  // namespace forms::qt
