#include "forms/qt/picture_surface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>
#include <cstdint>
#include <utility>

#include "forms/qt/painter_drawing.h"

namespace forms::qt {
namespace {

std::int16_t ButtonState(Qt::MouseButtons buttons) {
  return static_cast<std::int16_t>((buttons & Qt::LeftButton ? 1 : 0) |
                                   (buttons & Qt::RightButton ? 2 : 0) |
                                   (buttons & Qt::MiddleButton ? 4 : 0));
}

std::int16_t ShiftState(Qt::KeyboardModifiers modifiers) {
  return static_cast<std::int16_t>((modifiers & Qt::ShiftModifier ? 1 : 0) |
                                   (modifiers & Qt::ControlModifier ? 2 : 0) |
                                   (modifiers & Qt::AltModifier ? 4 : 0));
}

QRect Geometry(const ControlLayout& layout, const QWidget& parent) {
  const int height = TwipsToPixels(layout.height);
  if (layout.align == Align::Top) return {0, 0, parent.width(), height};
  return {TwipsToPixels(layout.left), TwipsToPixels(layout.top), TwipsToPixels(layout.width),
          height};
}

}  // namespace

PictureSurface::PictureSurface(const ControlLayout& layout, QWidget* parent)
    : QFrame(parent),
      align_(layout.align),
      scale_(layout.scale.value_or(UserScale{})),
      drawing_(std::make_unique<PainterDrawing>(*this)) {
  setObjectName(QString::fromUtf8(layout.name.data(), static_cast<qsizetype>(layout.name.size())));
  if (layout.border == BorderStyle::FixedSingle) {
    // The classic sunken 3D edge, always two pixels wide.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  }
  setGeometry(Geometry(layout, *parent));
  scaled_ = InnerRect().size();
  if (!layout.scale) {
    // Without a scale of its own a control measures in pixels.
    scale_ = {0, 0, static_cast<float>(scaled_.width()), static_cast<float>(scaled_.height())};
  }
  // Every pixel is painted here, so Qt need not clear anything first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

PictureSurface::~PictureSurface() = default;

void PictureSurface::SetDrawing(std::unique_ptr<SurfaceDrawing> drawing) {
  drawing_ = std::move(drawing);
  // Drawn past Qt, the surface needs neither a backing store nor a
  // background that Qt would paint over the drawing's pixels.
  const bool pastQt = !drawing_->PaintsThroughQt();
  setAttribute(Qt::WA_PaintOnScreen, pastQt);
  setAttribute(Qt::WA_NoSystemBackground, pastQt);
}

bool PictureSurface::Show(const PictureRef& picture) {
  if (picture == nullptr) return false;
  if (picture == shown_) return true;  // already on screen, or on its way there
  if (!drawing_->Take(*picture)) return false;
  shown_ = picture;
  // PaintPending puts it on screen; an exposure before that paints it too.
  paintPending_ = true;
  return true;
}

void PictureSurface::PaintPending() {
  if (!paintPending_ || !isVisible()) return;
  // An unexposed window (minimized, say) paints when it comes back.
  const QWindow* native = window()->windowHandle();
  if (native == nullptr || !native->isExposed()) return;
  drawing_->PaintNow(VisibleInnerRect());
  paintPending_ = false;
}

void PictureSurface::FollowParent() {
  const QWidget* parent = parentWidget();
  if (parent == nullptr) return;
  if (align_ == Align::Top && width() != parent->width()) resize(parent->width(), height());
  // A window manager may force another size on the window, fixed as it is.
  // The exposures of the surface's own window can then come before Qt has
  // taken the window's new size, and be cut to the old one: nothing would
  // be painted. Painting the whole surface now, at the new size, covers them.
  update();
}

QRect PictureSurface::VisibleInnerRect() const {
  const QWidget* parent = parentWidget();
  return parent == nullptr ? InnerRect() : InnerRect() & QRect(-pos(), parent->size());
}

const std::vector<PictureSurface::BorderStrip>& PictureSurface::BorderStrips() {
  if (!borderStrips_.empty() || frameWidth() <= 0) return borderStrips_;
  const QRect inner = InnerRect();
  const int w = width();
  const int h = height();
  for (const QRect area :
       {QRect(0, 0, w, inner.top()), QRect(0, inner.bottom() + 1, w, h - inner.bottom() - 1),
        QRect(0, inner.top(), inner.left(), inner.height()),
        QRect(inner.right() + 1, inner.top(), w - inner.right() - 1, inner.height())}) {
    if (area.isEmpty()) continue;
    // One pixel to the logical pixel: the style draws its lines one device
    // pixel thin, which on a scaled screen would leave a gap inside them.
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(palette().window().color());
    QPainter painter(&image);
    painter.translate(-area.topLeft());
    drawFrame(&painter);
    painter.end();
    borderStrips_.push_back({area, std::move(image)});
  }
  return borderStrips_;
}

QPaintEngine* PictureSurface::paintEngine() const {
  // Drawn past Qt, the surface has nothing for Qt to paint with.
  return drawing_->PaintsThroughQt() ? QFrame::paintEngine() : nullptr;
}

float PictureSurface::ScaleX(int px) const {
  return static_cast<float>(static_cast<double>(scale_.left) +
                            static_cast<double>(scale_.width) * px / scaled_.width());
}

float PictureSurface::ScaleY(int py) const {
  return static_cast<float>(static_cast<double>(scale_.top) +
                            static_cast<double>(scale_.height) * py / scaled_.height());
}

void PictureSurface::paintEvent(QPaintEvent* event) {
  drawing_->Paint(event->region());
  // Only a paint of all that can be seen puts a pending picture on screen
  // whole; an exposure of a part of it leaves the rest to PaintPending.
  if ((QRegion(VisibleInnerRect()) - event->region()).isEmpty()) paintPending_ = false;
}

void PictureSurface::resizeEvent(QResizeEvent* event) {
  borderStrips_.clear();
  drawing_->Resized();
  QFrame::resizeEvent(event);
}

void PictureSurface::keyPressEvent(QKeyEvent* event) {
  if (events_ == nullptr) return;
  // One KeyPress per typed character; a key that types nothing raises none.
  const QString text = event->text();
  for (const QChar character : text) {
    const auto code = static_cast<std::int16_t>(character.unicode());
    events_->Picture1_KeyPress(code);
  }
}

std::optional<QPoint> PictureSurface::InnerPixelAt(QPointF position) const {
  // On a scaled display positions fall between logical pixels: the pixel is
  // the one the position lies in, never the nearest.
  const QRect inner = InnerRect();
  const QPoint pixel(static_cast<int>(std::floor(position.x())) - inner.left(),
                     static_cast<int>(std::floor(position.y())) - inner.top());
  if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= inner.width() || pixel.y() >= inner.height()) {
    return std::nullopt;
  }
  return pixel;
}

void PictureSurface::mouseMoveEvent(QMouseEvent* event) {
  const std::optional<QPoint> pixel = InnerPixelAt(event->position());
  if (events_ == nullptr || !pixel) return;
  const std::int16_t button = ButtonState(event->buttons());
  const std::int16_t shift = ShiftState(event->modifiers());
  const float x = ScaleX(pixel->x());
  const float y = ScaleY(pixel->y());
  events_->Picture1_MouseMove(button, shift, x, y);
}

void PictureSurface::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) leftPressed_ = InnerPixelAt(event->position()).has_value();
}

void PictureSurface::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !leftPressed_) return;
  leftPressed_ = false;
  if (events_ != nullptr && InnerPixelAt(event->position())) events_->Picture1_Click();
}

void PictureSurface::mouseDoubleClickEvent(QMouseEvent* event) {
  // The first press and release of a double-click made a Click already; the
  // release after this one makes none, as leftPressed_ stays clear.
  if (event->button() == Qt::LeftButton && events_ != nullptr && InnerPixelAt(event->position())) {
    events_->Picture1_DblClick();
  }
}

bool PictureSurface::focusNextPrevChild(bool /*next*/) { return false; }

}  // namespace forms::qt
