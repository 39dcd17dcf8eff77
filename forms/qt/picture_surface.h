// Picture1: the window's display surface. It shows one shared picture at its
// natural size inside a sunken border and turns keyboard and mouse input into
// the form's events.
#pragma once

#include <QFrame>
#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "forms/layout.h"
#include "forms/qt/decoded_picture.h"
#include "forms/runtime.h"

struct xcb_connection_t;

namespace forms::qt {

namespace x11 {
class ServerCanvas;
class ServerPicture;
}  // namespace x11

class PictureSurface final : public QFrame {
 public:
  PictureSurface(const ControlLayout& layout, QWidget* parent);
  ~PictureSurface() override;

  // From here on the surface has a native window of its own, shows the X
  // server's pictures (x11::ServerPicture) by a copy inside the server and
  // draws its border there too; Qt paints nothing of it. Without this call
  // it shows the runtime's decoded images, painted by Qt.
  void DrawThroughServer(xcb_connection_t* connection, std::uint8_t depth);

  // Where the events go; null (the default) drops all input.
  void SetEvents(FormEvents* events) { events_ = events; }

  // Keeps `picture` and schedules the repaint that puts it on screen; false
  // for anything that is not one of the pictures this surface draws.
  bool Show(const PictureRef& picture);
  // Paints a picture that Show scheduled and the event loop has not yet
  // drawn, at once.
  void PaintPending();

  const PictureRef& shown() const { return shown_; }
  // The area inside the border, in the surface's coordinates.
  QRect InnerRect() const { return contentsRect(); }
  // The part of the inner area inside the window, the only part ever seen:
  // the surface may reach past the window's edge.
  QRect VisibleInnerRect() const;
  // The user-scale coordinates of the inner pixel at column px, row py.
  float ScaleX(int px) const;
  float ScaleY(int py) const;

 protected:
  QPaintEngine* paintEngine() const override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Tab is a character like any other here: there is no other control to
  // move the focus to.
  bool focusNextPrevChild(bool next) override;

 private:
  // The inner-area pixel (column, row) under a position; nothing over the
  // border, which like a window frame takes no part in the control's input.
  std::optional<QPoint> InnerPixelAt(QPointF position) const;
  // The part of `area` (inside the inner area) that a picture of `size`
  // covers, drawn at the inner top-left.
  QRect Covered(const QRect& area, QSize size) const;
  void PaintInServer(const QRegion& region);
  void PaintInnerInServer(const QRect& area);

  UserScale scale_;
  FormEvents* events_ = nullptr;
  PictureRef shown_;
  const QImage* image_ = nullptr;  // the pixels of shown_
  const x11::ServerPicture* held_ = nullptr;  // shown_, when the server holds it
  std::unique_ptr<x11::ServerCanvas> canvas_;
  std::vector<std::pair<QPoint, QImage>> borderStrips_;  // drawn once, sent on exposure
  bool paintPending_ = false;
  bool leftPressed_ = false;
};

}  // namespace forms::qt
