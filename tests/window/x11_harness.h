// Everything the window tests do on the X server: find the program's window,
// read its properties and pixels back, and drive real input through XTest.
// Xlib stays inside x11_harness.cpp; its macros (None, Bool, Status, ...)
// would clash with GoogleTest and Qt.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;

namespace wintest {

using WindowId = unsigned long;

// Pixels as 0x00RRGGBB, row by row.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  // The bits of each value that come from the pixels read: all of them from
  // a screen of 8 bits per channel; from a 16-bit (5-6-5) screen only the
  // top 5, 6 and 5 bits of red, green and blue, the rest filled in by
  // scaling and meaningless.
  std::uint32_t significant = 0xFFFFFF;

  std::uint32_t At(int x, int y) const {
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)];
  }
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// WM_NORMAL_HINTS as the window set it; sizes are meaningful only when
// `flags` has kPMinSize or kPMaxSize.
struct SizeHints {
  long flags = 0;
  int minWidth = 0;
  int minHeight = 0;
  int maxWidth = 0;
  int maxHeight = 0;
};

inline constexpr long kPMinSize = 16;
inline constexpr long kPMaxSize = 32;

// _MOTIF_WM_HINTS, the five 32-bit fields in their order on the wire.
struct MotifHints {
  unsigned long flags = 0;
  unsigned long functions = 0;
  unsigned long decorations = 0;
  long inputMode = 0;
  unsigned long status = 0;
};

inline constexpr unsigned long kMwmHintsFunctions = 1;
inline constexpr unsigned long kMwmHintsDecorations = 2;
inline constexpr unsigned long kMwmFuncMove = 4;
inline constexpr unsigned long kMwmDecorBorder = 2;
inline constexpr unsigned long kMwmDecorTitle = 8;

// Windows of other clients can vanish between two requests (the program
// quits, or the test has just made it quit), and Xlib's default handler of a
// failed request would end the test process. Every connection of a test
// records the failure instead, for the code that made the request to look
// at: Xlib has one handler per process, so one record serves them all.
void RecordXErrors();
// Forgets the failure recorded last, before requests that may fail.
void ClearXError();
// The error code of the last failed request since ClearXError; 0 if none.
int LastXError();

// One connection to the display named by $DISPLAY, with XTest.
class XSession {
 public:
  // Throws std::runtime_error when the display cannot be opened or lacks
  // the XTest extension.
  XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();

  // The top-level window of process `pid` once the window manager manages
  // it and it is viewable; nothing if that does not happen within `timeout`.
  // With `title`, only a window of that title (_NET_WM_NAME) counts.
  std::optional<WindowId> WaitForClientWindow(pid_t pid, std::chrono::milliseconds timeout,
                                              std::optional<std::string_view> title = std::nullopt);

  // True while the window exists and is viewable.
  bool IsOnScreen(WindowId window);
  // True when the server's input focus is on the window or inside it.
  bool HasInputFocus(WindowId window);
  bool WaitForInputFocus(WindowId window, std::chrono::milliseconds timeout);

  // The bytes of an 8-bit property (WM_NAME, _NET_WM_NAME, ...), whatever
  // its type; nothing when the window lacks it.
  std::optional<std::string> TextProperty(WindowId window, std::string_view name);
  std::optional<SizeHints> NormalHints(WindowId window);
  std::optional<MotifHints> Motif(WindowId window);
  // Names of the atoms in an ATOM-list property (WM_PROTOCOLS,
  // _NET_WM_ALLOWED_ACTIONS, ...).
  std::vector<std::string> AtomListProperty(WindowId window, std::string_view name);

  // The window's size, and its position on the screen.
  Rect Geometry(WindowId window);
  // The screen's size.
  Rect Screen();
  // The desktop's Xft.dpi resource (which Qt scales its windows by), if
  // it sets one.
  std::optional<double> DesktopDpi();

  // Asks for another size of a top-level window, as a program such as
  // xdotool would: the window manager decides.
  void ResizeWindow(WindowId window, int width, int height);

  // True once the program of `window` answers a _NET_WM_PING (as window
  // managers send to tell a hung program), within `timeout`: it has then
  // handled every event the server sent it before.
  bool AnswersPing(WindowId window, std::chrono::milliseconds timeout);

  // Reads `area` (window coordinates) of the window from the server.
  // Throws std::runtime_error when the window is gone.
  Pixels Read(WindowId window, const Rect& area);
  // Reads `area` of the screen: what it shows there, whichever window it
  // belongs to. Where another window lies over a window, Read of the window
  // gives no defined pixels (Xvfb gives black).
  Pixels ReadScreen(const Rect& area);

  // Presses and releases the key that produces `keysym` (an X keysym name
  // such as "plus", "KP_Divide" or "Escape"), holding Shift when the
  // keysym sits on the shifted level of its key.
  void TypeKey(std::string_view keysym);
  // The two halves of TypeKey. While a key is held the server repeats it,
  // as for a real keyboard, until it is released or another key is pressed.
  void PressKey(std::string_view keysym);
  void ReleaseKey(std::string_view keysym);

  // Moves the pointer to (x, y) in window coordinates, in one motion event.
  void MovePointer(WindowId window, int x, int y);
  // Moves the pointer to the screen's bottom-right corner, away from any
  // window the program opens.
  void ParkPointer();
  // A left-button click where the pointer is. Waits first, if needed, so
  // that it falls outside the double-click interval of the click before.
  void Click();
  // Two left-button clicks in quick succession where the pointer is.
  void DoubleClick();
  // True once no client holds the pointer, within `timeout`. A window
  // manager that focuses windows on a click holds the button's events until
  // it lets them through to the window, and a window holds the pointer from
  // a press to its release: once nobody does, the click has gone to the
  // program.
  bool PointerFree(std::chrono::milliseconds timeout);

  // Maps a window of one colour (0xRRGGBB) over `area` (screen
  // coordinates), above every other window and outside the window manager's
  // care, as another program's window would lie over the program's. It
  // goes with DestroyWindow, or at the latest with this session.
  WindowId MapCover(const Rect& area, std::uint32_t rgb);
  // The same window of one colour, but below every other window: whatever
  // part of a window above it leaves unpainted shows its colour.
  WindowId MapUnderlay(const Rect& area, std::uint32_t rgb);
  // Destroys a window that this session made.
  void DestroyWindow(WindowId window);
  // Types a key and destroys a window this session made, in one batch of
  // requests: the program sees the key and the exposure its window gets at
  // the same moment.
  void TypeKeyAndDestroyWindow(std::string_view keysym, WindowId window);

  // The close request a desktop sends when the user closes a window:
  // a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW.
  void SendCloseRequest(WindowId window);

  _XDisplay* Display() const { return display_; }

 private:
  struct SharedImage;
  struct KeyStroke;

  // Waits, if needed, so that a click falls outside the double-click
  // interval of the click before.
  void AwaitClickSpacing();
  void PressAndRelease();
  // Returns once the server has carried out the button releases sent.
  void WaitForButtonsUp();
  KeyStroke StrokeFor(std::string_view keysym);
  void FakeKey(const KeyStroke& stroke, bool press);
  WindowId MapOneColour(const Rect& area, std::uint32_t rgb);
  unsigned long Intern(std::string_view name);

  _XDisplay* display_ = nullptr;
  // Reads go through shared memory when the server offers it: several times
  // faster than through the socket, so fast animations are sampled densely.
  std::unique_ptr<SharedImage> shared_;
  std::chrono::steady_clock::time_point lastPress_{};
};

// Comfortably beyond the double-click interval of common toolkits (Qt's is
// 400 ms), so that two clicks never merge into a double-click.
inline constexpr std::chrono::milliseconds kClickSpacing{600};

}  // namespace wintest
