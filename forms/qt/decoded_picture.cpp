#include "forms/qt/decoded_picture.h"

#include <QImageReader>

#include "forms/qt/parallel.h"

namespace forms::qt {
namespace {

DecodedPictureRef Decode(const QString& resource, double ratio) {
  QImageReader reader(resource);
  if (ratio != 1) {
    // The JPEG reader scales in the inverse transform as far as it can and
    // smooths the rest of the way.
    const QSize size = reader.size();
    if (size.isValid()) reader.setScaledSize((QSizeF(size) * ratio).toSize());
  }
  QImage image;
  if (!reader.read(&image)) return nullptr;
  image.setDevicePixelRatio(ratio);
  // RGB32 is what the raster backing store holds, so drawing is a plain copy.
  if (image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_RGB32);
  return std::make_shared<const DecodedPicture>(std::move(image));
}

}  // namespace

std::vector<DecodedPictureRef> DecodePictures(std::span<const QString> resources, double ratio) {
  std::vector<DecodedPictureRef> pictures(resources.size());
  ForEachInParallel(resources.size(),
                    [&](std::size_t i) { pictures[i] = Decode(resources[i], ratio); });
  return pictures;
}

}  // namespace forms::qt
