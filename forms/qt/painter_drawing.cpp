/*
 * Draws the surface with Qt's painter: Load decodes the pictures in this process at the screen's
 * pixel ratio, Take keeps a pointer to one decoded picture's image, and Paint draws the border
 * strips, the part of that image under each rectangle of the region, and the window colour over
 * the rest. The taken picture must outlive its use by Paint.
 */
#include "forms/qt/painter_drawing.h"

#include <QPainter>

#include "forms/qt/decoded_picture.h"
#include "forms/qt/picture_surface.h"

namespace forms::qt {

LoadedPictures LoadDecodedPictures(std::span<const QString> resources, double ratio) {
  LoadedPictures loaded;
  const std::vector<DecodedPictureRef> pictures = DecodePictures(resources, ratio);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // Only the first failure is named, but failed pictures still go in as null, so each index
    // matches its resource.
    if (!pictures[i] && loaded.problem.empty()) {
      loaded.problem = "cannot decode the built-in picture " + resources[i].toStdString();
    }
    loaded.pictures.push_back(pictures[i]);
  }
  return loaded;
}

LoadedPictures PainterDrawing::Load(std::span<const QString> resources) {
  return LoadDecodedPictures(resources, surface_.devicePixelRatioF());
}

bool PainterDrawing::Take(const Picture& picture) {
  const auto* decoded = dynamic_cast<const DecodedPicture*>(&picture);
  // Anything not decoded here is refused, and the image taken before stays.
  if (decoded == nullptr) return false;
  image_ = &decoded->image();
  return true;
}

void PainterDrawing::Paint(const QRegion& region) {
  QPainter painter(&surface_);
  const QRect inner = surface_.InnerRect();
  // The border is drawn only when the region reaches outside the inner area.
  if (!inner.contains(region.boundingRect())) {
    for (const PictureSurface::BorderStrip& strip : surface_.BorderStrips()) {
      if (region.intersects(strip.area)) painter.drawImage(QRectF(strip.area), strip.image);
    }
  }
  // An image made for a scaled screen carries its ratio: Qt draws each of
  // its pixels on one device pixel.
  const QRect picture = image_ != nullptr
                            ? QRect(inner.topLeft(), image_->deviceIndependentSize().toSize())
                            : QRect();
  for (const QRect& rect : region) {
    const QRect area = rect & inner;
    if (area.isEmpty()) continue;
    const QRect covered = area & picture;
    if (!covered.isEmpty()) {
      const qreal ratio = image_->devicePixelRatio();
      // Logical offsets become device pixels: covered at (10, 5) from the inner corner, 20x10 in
      // size, at ratio 2 reads source (20, 10), 40x20.
      const QRectF source(QPointF(covered.topLeft() - inner.topLeft()) * ratio,
                          QSizeF(covered.size()) * ratio);
      painter.drawImage(QRectF(covered), *image_, source);
    }
    // Everything outside the picture is filled, since the surface promises Qt it paints every
    // pixel.
    for (const QRect& rest : QRegion(area) - covered) {
      painter.fillRect(rest, surface_.palette().window());
    }
  }
}

void PainterDrawing::PaintNow(const QRect& area) { surface_.repaint(area); }

}  // namespace forms::qt
