#include "forms/qt/form_window.h"

#include <QCloseEvent>
#include <QIcon>
#include <memory>
#include <optional>
#include <vector>

#include "forms/qt/painter_drawing.h"
#include "forms/qt/picture_surface.h"
#include "forms/qt/server_drawing.h"
#include "forms/qt/server_picture.h"
#include "forms/qt/x11_display.h"

namespace forms::qt {
namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const ControlLayout* FindSurface(const FormLayout& layout) {
  for (const ControlLayout& control : layout.controls) {
    if (control.kind == ControlKind::PictureBox) return &control;
  }
  return nullptr;
}

// On X11 the X server keeps the pictures and shows one by a copy of its
// own, where its screen takes the decoded pixels as they are; anywhere
// else Qt paints them.
std::unique_ptr<SurfaceDrawing> ChooseDrawing(PictureSurface& surface) {
  if (xcb_connection_t* connection = x11::Connection()) {
    // The surface gets a native window of its own; its visual decides.
    const auto window = static_cast<std::uint32_t>(surface.winId());
    if (const std::optional<std::uint8_t> depth = x11::DirectDepth(connection, window)) {
      return std::make_unique<ServerDrawing>(surface, connection, *depth);
    }
  }
  return std::make_unique<PainterDrawing>(surface);
}

}  // namespace

// A title and nothing else in it: no system menu, no buttons.
FormWindow::FormWindow(const FormLayout& layout)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(ToQString(layout.name));
  setWindowTitle(ToQString(layout.caption));
  if (!layout.icon.empty()) setWindowIcon(QIcon(ToQString(layout.icon)));
  // Equal minimum and maximum sizes: the window manager offers no resizing.
  setFixedSize(TwipsToPixels(layout.clientWidth), TwipsToPixels(layout.clientHeight));

  if (const ControlLayout* control = FindSurface(layout)) {
    surface_ = new PictureSurface(*control, this);
    surface_->setFocus();
    surface_->SetDrawing(ChooseDrawing(*surface_));
  }
  LoadHolders(layout);

  // Qt's own Motif hints would still offer resizing and closing; ours must
  // be on the native window before the window manager first sees it.
  if (xcb_connection_t* connection = x11::Connection()) {
    x11::SetFrameHints(connection, winId(), layout);
  }
}

void FormWindow::LoadHolders(const FormLayout& layout) {
  std::vector<const ControlLayout*> holders;
  std::vector<QString> resources;
  for (const ControlLayout& control : layout.controls) {
    if (control.kind != ControlKind::Image || control.picture.empty()) continue;
    holders.push_back(&control);
    resources.push_back(ToQString(control.picture));
  }
  LoadedPictures loaded =
      surface_ != nullptr ? surface_->drawing().Load(resources) : LoadDecodedPictures(resources, 1);
  if (!loaded.problem.empty()) loadProblem_ = std::move(loaded.problem);
  for (std::size_t i = 0; i < holders.size(); ++i) {
    holders_.emplace(std::string(holders[i]->name), std::move(loaded.pictures[i]));
  }
}

PictureRef FormWindow::HolderPicture(std::string_view holderName) const {
  const auto holder = holders_.find(holderName);
  return holder == holders_.end() ? nullptr : holder->second;
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (surface_ != nullptr) surface_->FollowParent();
}

void FormWindow::closeEvent(QCloseEvent* event) {
  if (!onCloseRequest_) {
    QWidget::closeEvent(event);
    return;
  }
  event->ignore();
  onCloseRequest_();
}

}  // namespace forms::qt
