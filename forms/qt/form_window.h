// Form1 as the runtime builds it from a stored layout: a fixed-size top-level
// window, its picture surface, and the invisible image holders with their
// decoded pictures.
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "forms/layout.h"
#include "forms/qt/decoded_picture.h"

namespace forms::qt {

class PictureSurface;

class FormWindow final : public QWidget {
 public:
  // Decodes every holder's picture on the way, in the form the surface's
  // drawing shows: on X11 into the X server where it can keep them,
  // elsewhere into this process. The layout holds one picture box, the
  // surface.
  explicit FormWindow(const FormLayout& layout);

  PictureSurface& surface() { return *surface_; }

  // The picture the named holder carries; null for an unknown name.
  PictureRef HolderPicture(std::string_view holderName) const;
  // Why not every holder got its picture, as one line for the user.
  const std::optional<std::string>& LoadProblem() const { return loadProblem_; }

  // Runs instead of closing when the desktop asks the window to close.
  void SetCloseRequestHandler(std::function<void()> handler) {
    onCloseRequest_ = std::move(handler);
  }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LoadHolders(const FormLayout& layout);

  PictureSurface* surface_ = nullptr;
  std::map<std::string, PictureRef, std::less<>> holders_;
  std::optional<std::string> loadProblem_;
  std::function<void()> onCloseRequest_;
};

}  // namespace forms::qt
