/*
 * Lets window tests run on an X server with no window manager. WaitForTopLevelWindow opens its own
 * connection and polls the root's children for a viewable window whose _NET_WM_PID is the given
 * pid. StandInWindowManager selects SubstructureRedirect on the root, so clients' map and
 * configure requests come to it. WaitForMapRequest grants configure requests as asked and maps
 * other clients' windows at once. It holds back the wanted window until ShowAndFocus maps and
 * focuses it. X errors go through the harness's recording handler rather than ending the process.
 */
#include "window_manager_stand_in.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdexcept>
#include <thread>

namespace wintest {
namespace {

using Clock = std::chrono::steady_clock;

// Reads a single CARDINAL from _NET_WM_PID; a window without it, or with another type or format,
// has no owner. Xlib returns 32-bit items as longs, hence the unsigned long read.
std::optional<pid_t> OwnerOf(::Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int result =
      XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &count, &remaining, &data);
  std::optional<pid_t> owner;
  if (result == Success && format == 32 && count == 1) {
    owner = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return owner;
}

::Display* Open() {
  ::Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw std::runtime_error("cannot open the X display named by DISPLAY");
  return display;
}

}  // namespace

std::optional<WindowId> WaitForTopLevelWindow(pid_t pid, std::chrono::milliseconds timeout) {
  ::Display* display = Open();
  // Errors, for example from a child window that vanishes between the tree query and the attribute
  // read, are recorded instead of ending the process.
  RecordXErrors();
  ClearXError();
  const auto deadline = Clock::now() + timeout;
  std::optional<WindowId> found;
  while (!found) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
      for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (OwnerOf(display, children[i]) == pid &&
            XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
          found = children[i];
        }
      }
      if (children != nullptr) XFree(children);
    }
    // Makes at least one pass even with a zero timeout, then polls every 10 ms.
    if (found || Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(display);
  return found;
}

StandInWindowManager::StandInWindowManager() : display_(Open()) {
  RecordXErrors();
  ClearXError();
  // Only one client can select SubstructureRedirect on the root; the server refuses a second with
  // an error. XSync makes that error arrive before the check.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask);
  XSync(display_, False);
  if (LastXError() != 0) {
    XCloseDisplay(display_);
    throw std::runtime_error("another client manages the screen: is a window manager running?");
  }
}

StandInWindowManager::~StandInWindowManager() { XCloseDisplay(display_); }

std::optional<WindowId> StandInWindowManager::WaitForMapRequest(pid_t pid,
                                                                std::chrono::milliseconds timeout) {
  RecordXErrors();
  ClearXError();
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    while (XPending(display_) > 0) {
      XEvent event{};
      XNextEvent(display_, &event);
      // All events queued so far are handled before the deadline is checked. Events of other types
      // are dropped.
      if (event.type == ConfigureRequest) {
        // Any size or place the client asks for.
        const XConfigureRequestEvent& request = event.xconfigurerequest;
        XWindowChanges changes{};
        changes.x = request.x;
        changes.y = request.y;
        changes.width = request.width;
        changes.height = request.height;
        changes.border_width = request.border_width;
        changes.sibling = request.above;
        changes.stack_mode = request.detail;
        XConfigureWindow(display_, request.window, static_cast<unsigned int>(request.value_mask),
                         &changes);
      } else if (event.type == MapRequest) {
        const Window window = event.xmaprequest.window;
        // The wanted window's request is not granted here, so it stays unmapped; any other window
        // is mapped at once, as a window manager would do.
        if (OwnerOf(display_, window) == pid) return window;
        XMapWindow(display_, window);
      }
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void StandInWindowManager::ShowAndFocus(WindowId window) {
  RecordXErrors();
  ClearXError();
  XMapWindow(display_, window);
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  // Makes a failure of either request show up in LastXError before the check.
  XSync(display_, False);
  if (LastXError() != 0) throw std::runtime_error("cannot map and focus the window: is it gone?");
}

}  // namespace wintest
