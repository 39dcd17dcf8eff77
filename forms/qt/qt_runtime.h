// The forms runtime's operations over Qt, on one built window.
#pragma once

#include <unordered_set>

#include "forms/runtime.h"

class QAbstractEventDispatcher;
struct xcb_connection_t;

namespace forms::qt {

class FormWindow;

inline constexpr char kProgramName[] = "h12-viewer";

// Ends the process at once with `status`: no destructor, no handler and no
// further code of the program runs. The X server removes the window when the
// connection goes.
[[noreturn]] void ExitNow(int status);

class QtRuntime final : public Runtime {
 public:
  // From here on, the desktop's request to close the window ends the
  // program (EndOnCloseRequest).
  explicit QtRuntime(FormWindow& window);

  // The form whose handlers the surface's events run.
  void Attach(FormEvents& form);

  PictureRef HolderPicture(std::string_view holderName) override;
  bool ShowPicture(const PictureRef& picture) override;
  void DoEvents() override;
  [[noreturn]] void End() override;
  [[noreturn]] void ReportRuntimeError(RuntimeFault fault) override;
  bool WindowMethod() override;

 private:
  FormWindow& window_;
  QAbstractEventDispatcher* dispatcher_;
  xcb_connection_t* x11_;
  // The pictures HolderPicture gave, the only ones ShowPicture takes.
  std::unordered_set<const Picture*> given_;
};

}  // namespace forms::qt
