/*
 * Checks whether an X server can be reached before Qt tries, by opening and at once closing a
 * connection of its own, and hands out Qt's own xcb connection once Qt runs. It also writes the
 * Motif window-manager hints for the form's frame. SetFrameHints builds the function and
 * decoration masks from the layout, interns the property's atom, replaces the property and
 * flushes, so the server has the hints before the window is mapped.
 */
#include "forms/qt/x11_display.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace forms::qt::x11 {
namespace {

// The _MOTIF_WM_HINTS property as window managers read it.
constexpr std::uint32_t kHintsFunctions = 1U << 0;
constexpr std::uint32_t kHintsDecorations = 1U << 1;

constexpr std::uint32_t kFuncMove = 1U << 2;
constexpr std::uint32_t kFuncMinimize = 1U << 3;
constexpr std::uint32_t kFuncMaximize = 1U << 4;
constexpr std::uint32_t kFuncClose = 1U << 5;

constexpr std::uint32_t kDecorBorder = 1U << 1;
constexpr std::uint32_t kDecorTitle = 1U << 3;
constexpr std::uint32_t kDecorMenu = 1U << 4;
constexpr std::uint32_t kDecorMinimize = 1U << 5;
constexpr std::uint32_t kDecorMaximize = 1U << 6;

// Lets unique_ptr disconnect the probing connection on every return path of DisplayProblem, the
// refused one included.
struct ConnectionCloser {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// One synchronous round trip; with only_if_exists 0 the server creates the atom if it is new. A
// failed request gives XCB_ATOM_NONE, and the reply is released with free because xcb allocates it
// with malloc.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

// A prefix match, so a value such as "xcb:..." with platform options also counts.
bool StartingOnX11() { return qgetenv("QT_QPA_PLATFORM").startsWith("xcb"); }

std::optional<std::string> DisplayProblem() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "no display (DISPLAY is not set)";
  const std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(
      xcb_connect(display, nullptr));
  // xcb_connect hands back a connection object even when it fails, so failure shows only through
  // this error check.
  if (xcb_connection_has_error(connection.get()) != 0) {
    return "cannot open display '" + std::string(display) + "'";
  }
  return std::nullopt;
}

xcb_connection_t* Connection() {
  // qGuiApp is null before the application object exists, and the cast gives null on other
  // platforms.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

void SetFrameHints(xcb_connection_t* connection, WId window, const FormLayout& layout) {
  // Neither border style of a layout lets the user resize the window.
  std::uint32_t functions = kFuncMove;
  std::uint32_t decorations = layout.border == BorderStyle::None ? 0U : kDecorBorder | kDecorTitle;
  if (layout.controlBox) {
    functions |= kFuncClose;
    decorations |= kDecorMenu;
  }
  if (layout.minButton) {
    functions |= kFuncMinimize;
    decorations |= kDecorMinimize;
  }
  if (layout.maxButton) {
    functions |= kFuncMaximize;
    decorations |= kDecorMaximize;
  }
  // flags, functions, decorations, input mode, status
  const std::array<std::uint32_t, 5> hints{kHintsFunctions | kHintsDecorations, functions,
                                           decorations, 0, 0};
  const xcb_atom_t property = InternAtom(connection, "_MOTIF_WM_HINTS");
  if (property == XCB_ATOM_NONE) return;
  // The property's type is its own atom, in 32-bit items, five of them.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                      property, property, 32, hints.size(), hints.data());
  xcb_flush(connection);
}

}  // namespace forms::qt::x11
