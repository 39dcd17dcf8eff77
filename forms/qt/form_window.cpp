#include "forms/qt/form_window.h"

#include <QCloseEvent>
#include <QIcon>

#include "forms/qt/picture_surface.h"
#include "forms/qt/server_picture.h"
#include "forms/qt/x11_hints.h"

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
  if (LoadHoldersIntoServer(holders, resources)) return;

  const std::vector<DecodedPictureRef> pictures = DecodePictures(resources);
  for (std::size_t i = 0; i < holders.size(); ++i) {
    if (!pictures[i] && !loadProblem_) {
      loadProblem_ = "cannot decode the built-in picture " + std::string(holders[i]->picture);
    }
    holders_.emplace(std::string(holders[i]->name), pictures[i]);
  }
}

bool FormWindow::LoadHoldersIntoServer(const std::vector<const ControlLayout*>& holders,
                                       const std::vector<QString>& resources) {
  xcb_connection_t* connection = x11::Connection();
  if (connection == nullptr || surface_ == nullptr) return false;
  // The surface gets a native window of its own; its visual decides whether
  // the pictures' pixels can go to the server as they are decoded.
  const auto surfaceWindow = static_cast<std::uint32_t>(surface_->winId());
  const std::optional<std::uint8_t> depth = x11::DirectDepth(connection, surfaceWindow);
  if (!depth) return false;

  surface_->DrawThroughServer(connection, *depth);
  // Only what can ever be seen is kept, from the inner top-left where the
  // surface draws it: the window has a fixed size.
  const QRect inner = surface_->InnerRect();
  const QRect seen = surface_->VisibleInnerRect();
  const QSize keep(seen.right() - inner.left() + 1, seen.bottom() - inner.top() + 1);
  x11::ServerPictures loaded =
      x11::DecodeToServer(connection, surfaceWindow, *depth, 1, keep, resources);
  if (!loaded.problem.empty()) loadProblem_ = std::move(loaded.problem);
  for (std::size_t i = 0; i < holders.size(); ++i) {
    holders_.emplace(std::string(holders[i]->name), std::move(loaded.pictures[i]));
  }
  return true;
}

PictureRef FormWindow::HolderPicture(std::string_view holderName) const {
  const auto holder = holders_.find(holderName);
  return holder == holders_.end() ? nullptr : holder->second;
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
