// For window tests on a server that runs no window manager (with-xserver
// with XSERVER_WM=none): finding the program's window without one, and a
// stand-in that plays the window manager's part when a window is first
// shown, so that a test chooses the moment the window appears.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

#include "x11_harness.h"

namespace wintest {

// The top-level window of process `pid` once it is viewable, found among
// the root window's children; nothing if that does not happen within
// `timeout`.
std::optional<WindowId> WaitForTopLevelWindow(pid_t pid, std::chrono::milliseconds timeout);

class StandInWindowManager {
 public:
  // Takes the window manager's place on $DISPLAY: from here on, a client's
  // request to map or configure a top-level window comes here. Throws
  // std::runtime_error when the display cannot be opened or another client
  // holds that place.
  StandInWindowManager();
  StandInWindowManager(const StandInWindowManager&) = delete;
  StandInWindowManager& operator=(const StandInWindowManager&) = delete;
  ~StandInWindowManager();

  // The window of process `pid` that asks to be mapped, once it asks; it
  // stays unmapped until ShowAndFocus. Nothing if no such request comes
  // within `timeout`.
  std::optional<WindowId> WaitForMapRequest(pid_t pid, std::chrono::milliseconds timeout);
  // Maps the window and gives it the input focus, as a window manager does
  // with a new window.
  void ShowAndFocus(WindowId window);

 private:
  _XDisplay* display_ = nullptr;
};

}  // namespace wintest
