// Picture1: the window's display surface. It shows one shared picture at its
// natural size inside a sunken border and turns keyboard and mouse input into
// the form's events.
#pragma once

#include <QFrame>
#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "forms/layout.h"
#include "forms/qt/surface_drawing.h"
#include "forms/runtime.h"

namespace forms::qt {

class PictureSurface final : public QFrame {
 public:
  // Drawn by Qt's painter until SetDrawing says otherwise.
  PictureSurface(const ControlLayout& layout, QWidget* parent);
  ~PictureSurface() override;

  // How the surface's pixels reach the screen, chosen once while the window
  // is built, before it is shown and before any picture is made.
  void SetDrawing(std::unique_ptr<SurfaceDrawing> drawing);
  SurfaceDrawing& drawing() { return *drawing_; }

  // Where the events go; null (the default) drops all input.
  void SetEvents(FormEvents* events) { events_ = events; }

  // Keeps `picture` for the next PaintPending; false for anything that is
  // not one of the pictures this surface's drawing made.
  bool Show(const PictureRef& picture);
  // Paints a picture that Show took and the screen does not show yet, at
  // once.
  void PaintPending();

  // The parent's size changed: an aligned surface follows its width.
  void FollowParent();

  const PictureRef& shown() const { return shown_; }
  // The area inside the border, in the surface's coordinates.
  QRect InnerRect() const { return contentsRect(); }
  // The part of the inner area inside the window, the only part ever seen:
  // the surface may reach past the window's edge.
  QRect VisibleInnerRect() const;
  // The user-scale coordinates of the inner pixel at column px, row py.
  float ScaleX(int px) const;
  float ScaleY(int py) const;

  // One side of the border, as the style draws it one pixel to the logical
  // pixel, whatever the screen's scale: the drawings enlarge it, so that
  // its lines stay as thick, relative to the picture, on every screen.
  struct BorderStrip {
    QRect area;    // in the surface's coordinates
    QImage image;  // area.size() pixels
  };
  // The four strips between the surface's edges and its inner area, made
  // once for each size of the surface.
  const std::vector<BorderStrip>& BorderStrips();

 protected:
  QPaintEngine* paintEngine() const override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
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

  Align align_;
  UserScale scale_;
  // The inner area's size as the layout made it: the scale spans it, and a
  // window manager that stretches the window anyway does not stretch the
  // scale with it.
  QSize scaled_;
  FormEvents* events_ = nullptr;
  PictureRef shown_;
  std::unique_ptr<SurfaceDrawing> drawing_;
  std::vector<BorderStrip> borderStrips_;
  bool paintPending_ = false;
  bool leftPressed_ = false;
};

}  // namespace forms::qt
