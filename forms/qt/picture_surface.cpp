#include "forms/qt/picture_surface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>
#include <cstdint>

#include "forms/qt/server_picture.h"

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
    : QFrame(parent), scale_(layout.scale.value_or(UserScale{})) {
  setObjectName(QString::fromUtf8(layout.name.data(), static_cast<qsizetype>(layout.name.size())));
  if (layout.border == BorderStyle::FixedSingle) {
    // The classic sunken 3D edge, always two pixels wide.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  }
  setGeometry(Geometry(layout, *parent));
  if (!layout.scale) {
    // Without a scale of its own a control measures in pixels.
    scale_ = {0, 0, static_cast<float>(InnerRect().width()),
              static_cast<float>(InnerRect().height())};
  }
  // Every pixel is painted here, so Qt need not clear anything first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

PictureSurface::~PictureSurface() = default;

void PictureSurface::DrawThroughServer(xcb_connection_t* connection, std::uint8_t depth) {
  setAttribute(Qt::WA_PaintOnScreen);
  setAttribute(Qt::WA_NoSystemBackground);
  canvas_ = std::make_unique<x11::ServerCanvas>(connection, static_cast<std::uint32_t>(winId()),
                                                depth, palette().window().color().rgb());
}

bool PictureSurface::Show(const PictureRef& picture) {
  if (canvas_) {
    const auto* held = dynamic_cast<const x11::ServerPicture*>(picture.get());
    if (held == nullptr) return false;
    if (held == shown_.get()) return true;
    shown_ = picture;
    held_ = held;
    // PaintPending puts it on screen; an exposure before that paints it too.
    paintPending_ = true;
    return true;
  }
  const auto* decoded = dynamic_cast<const DecodedPicture*>(picture.get());
  if (decoded == nullptr) return false;
  if (decoded == shown_.get()) return true;  // already on screen, or on its way there
  shown_ = picture;
  image_ = &decoded->image();
  paintPending_ = true;
  update(InnerRect());
  return true;
}

void PictureSurface::PaintPending() {
  if (!paintPending_ || !isVisible()) return;
  // An unexposed window (minimized, say) paints when it comes back.
  const QWindow* native = window()->windowHandle();
  if (native == nullptr || !native->isExposed()) return;
  if (!canvas_) {
    repaint(InnerRect());
    return;
  }
  PaintInnerInServer(VisibleInnerRect());
  paintPending_ = false;
  canvas_->Finish();
}

QRect PictureSurface::VisibleInnerRect() const {
  const QWidget* parent = parentWidget();
  return parent == nullptr ? InnerRect() : InnerRect() & QRect(-pos(), parent->size());
}

QRect PictureSurface::Covered(const QRect& area, QSize size) const {
  // Natural size, top-left on the inner area's top-left pixel; copying only
  // the needed part of the picture is the clipping.
  return area & QRect(InnerRect().topLeft(), size);
}

void PictureSurface::PaintInnerInServer(const QRect& area) {
  const QPoint origin = InnerRect().topLeft();
  const QRect covered = held_ != nullptr ? Covered(area, held_->size()) : QRect();
  if (!covered.isEmpty()) canvas_->Copy(*held_, covered.translated(-origin), covered.topLeft());
  if (covered != area) {
    for (const QRect& rect : QRegion(area) - covered) canvas_->Fill(rect);
  }
}

void PictureSurface::PaintInServer(const QRegion& region) {
  const QRect inner = InnerRect();
  if (!inner.contains(region.boundingRect()) && frameWidth() > 0) {
    if (borderStrips_.empty()) {
      // The style's own border, drawn once into four thin strips.
      const int edge = frameWidth();
      const int w = width();
      const int h = height();
      for (const QRect strip : {QRect(0, 0, w, edge), QRect(0, h - edge, w, edge),
                                QRect(0, edge, edge, h - 2 * edge),
                                QRect(w - edge, edge, edge, h - 2 * edge)}) {
        QImage image(strip.size(), QImage::Format_RGB32);
        image.fill(palette().window().color());
        QPainter painter(&image);
        painter.translate(-strip.topLeft());
        drawFrame(&painter);
        painter.end();
        borderStrips_.emplace_back(strip.topLeft(), std::move(image));
      }
    }
    for (const auto& [at, strip] : borderStrips_) canvas_->Put(strip, at);
  }
  for (const QRect& rect : region) {
    const QRect area = rect & inner;
    if (!area.isEmpty()) PaintInnerInServer(area);
  }
  // Only a paint of all that can be seen puts a pending picture on screen
  // whole; an exposure of a part of it leaves the rest to PaintPending.
  if ((QRegion(VisibleInnerRect()) - region).isEmpty()) paintPending_ = false;
  canvas_->Flush();
}

QPaintEngine* PictureSurface::paintEngine() const {
  // Drawn through the server, the surface has nothing for Qt to paint with.
  return canvas_ ? nullptr : QFrame::paintEngine();
}

float PictureSurface::ScaleX(int px) const {
  return static_cast<float>(static_cast<double>(scale_.left) +
                            static_cast<double>(scale_.width) * px / InnerRect().width());
}

float PictureSurface::ScaleY(int py) const {
  return static_cast<float>(static_cast<double>(scale_.top) +
                            static_cast<double>(scale_.height) * py / InnerRect().height());
}

void PictureSurface::paintEvent(QPaintEvent* event) {
  if (canvas_) {
    PaintInServer(event->region());
    return;
  }
  QPainter painter(this);
  const QRect inner = InnerRect();
  if (!inner.contains(event->rect())) drawFrame(&painter);
  const QRect area = event->rect() & inner;
  if (area.isEmpty()) return;
  paintPending_ = false;

  QRect covered;
  if (image_ != nullptr) {
    covered = Covered(area, image_->size());
    if (!covered.isEmpty()) {
      painter.drawImage(covered.topLeft(), *image_, covered.translated(-inner.topLeft()));
    }
  }
  if (covered != area) {
    const QRegion background = QRegion(area) - covered;
    for (const QRect& rect : background) painter.fillRect(rect, palette().window());
  }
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
