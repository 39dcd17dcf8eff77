// The X display past what Qt does with it: whether one can be reached before
// Qt tries, Qt's own connection to it, and the window-manager hints on the
// form's window. The frames' way into the server is server_picture.h's.
#pragma once

#include <QtGui/qwindowdefs.h>

#include <optional>
#include <string>

#include "forms/layout.h"

struct xcb_connection_t;

namespace forms::qt::x11 {

// Whether Qt is set to start on the X11 platform (QT_QPA_PLATFORM).
bool StartingOnX11();

// Why no X server can be reached (DISPLAY unset, or the server refuses), as
// one line for the user; nothing when a connection can be made.
std::optional<std::string> DisplayProblem();

// Qt's X connection; null on any other platform.
xcb_connection_t* Connection();

// Replaces Qt's Motif hints on the native window with the frame that the
// layout asks for: a title and a border, a menu and buttons only where the
// layout has them, and the move function unless more is allowed. Must run
// after the native window exists and before it is mapped.
void SetFrameHints(xcb_connection_t* connection, WId window, const FormLayout& layout);

}  // namespace forms::qt::x11
