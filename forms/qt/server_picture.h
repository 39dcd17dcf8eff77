// Pictures kept by the X server: each frame lives in a pixmap of the
// window's depth, and showing one is a copy inside the server. The program
// then holds no pixels of its own, and the window needs no buffer between
// the two: Qt's backing store stays unused.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "forms/qt/server_resources.h"
#include "forms/runtime.h"

struct xcb_connection_t;

namespace forms::qt::x11 {

class ServerPicture final : public Picture {
 public:
  ServerPicture(OwnedPixmap pixmap, QSize size) : pixmap_(std::move(pixmap)), size_(size) {}

  std::uint32_t pixmap() const { return pixmap_.id(); }
  // What the pixmap holds: the picture's top-left part that can be seen.
  QSize size() const { return size_; }

 private:
  OwnedPixmap pixmap_;
  QSize size_;
};

using ServerPictureRef = std::shared_ptr<const ServerPicture>;

// The depth of `window` if its pixels are 32-bit 0x??RRGGBB words in this
// machine's byte order, the form pictures are decoded into; nothing for any
// other visual, where pictures have to be drawn by Qt instead.
std::optional<std::uint8_t> DirectDepth(xcb_connection_t* connection, std::uint32_t window);

struct ServerPictures {
  std::vector<ServerPictureRef> pictures;  // in the order of the resources
  // Why not all of them could be made, as one line; empty when all were.
  std::string problem;
};

// Decodes each embedded JPEG picture, enlarged or reduced by `scale`,
// straight into a new pixmap for the screen and depth of `window`, keeping
// only its top-left part of at most `keep` pixels (one at least). Spreads
// the work over the processor's cores; each decoder holds a few rows at a
// time, and reads the picture where it lies in the program: a resource
// stored compressed is refused.
ServerPictures DecodeToServer(xcb_connection_t* connection, std::uint32_t window,
                              std::uint8_t depth, double scale, QSize keep,
                              std::span<const QString> resources);

// Drawing on one native window by requests to the X server.
class ServerCanvas {
 public:
  // `background` (0xRRGGBB) is what Fill paints with.
  ServerCanvas(xcb_connection_t* connection, std::uint32_t window, std::uint8_t depth,
               std::uint32_t background);

  // The source part of a picture, copied inside the server to `to`.
  void Copy(const ServerPicture& picture, const QRect& source, QPoint to);
  void Fill(const QRect& area);
  // A small image of this process (QImage::Format_RGB32), sent over.
  void Put(const QImage& image, QPoint to);
  // Sends what is buffered.
  void Flush();
  // Returns once the server has carried out everything sent so far, so that
  // it is on screen; at once if the connection is broken.
  void Finish();

 private:
  xcb_connection_t* connection_;
  std::uint32_t window_;
  std::uint8_t depth_;
  OwnedGc gc_;
};

}  // namespace forms::qt::x11
