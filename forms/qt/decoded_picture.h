// The runtime's picture where Qt paints the surface (any platform but X11,
// or an X screen whose pixels are not 32-bit RGB): a frame decoded once into
// this process, in the form Qt draws fastest, then only shared.
#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <span>
#include <vector>

#include "forms/runtime.h"

namespace forms::qt {

class DecodedPicture final : public Picture {
 public:
  explicit DecodedPicture(QImage image) : image_(std::move(image)) {}

  const QImage& image() const { return image_; }

 private:
  QImage image_;
};

using DecodedPictureRef = std::shared_ptr<const DecodedPicture>;

// Decodes each embedded picture, spreading the work over the processor's
// cores. An entry is null where a picture could not be read. For a screen
// of `ratio` device pixels to the logical pixel each picture is made that
// many times larger once, here, with a smooth filter, and carries the
// ratio, so that Qt draws it at its logical size pixel for pixel.
std::vector<DecodedPictureRef> DecodePictures(std::span<const QString> resources, double ratio = 1);

}  // namespace forms::qt
