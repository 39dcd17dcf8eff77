/*
 * Wraps one Xlib connection for the tests: reading window properties, focus and geometry, reading
 * pixels back, and faking input through XTest. A process-wide handler records the last X error
 * code in g_lastError instead of letting Xlib end the process; calls that may fail clear it, make
 * their request, and check it afterward. Pixel reads go through a cached MIT-SHM image when the
 * server offers one of the right size, otherwise through XGetImage. Either way, the visual's
 * pixels become 0x00RRGGBB together with a mask of the bits the screen holds. Clicks are spaced by
 * kClickSpacing and return only once the buttons are up.
 */
#include "x11_harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

namespace wintest {
namespace {

using Clock = std::chrono::steady_clock;

// Shared by every connection in the process; it keeps only the latest error and is reset only by
// callers.
int g_lastError = 0;
int RecordError(::Display*, XErrorEvent* event) {
  // Installed in place of Xlib's default handler, which would end the process on an error.
  g_lastError = event->error_code;
  return 0;
}

struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};

// One property's raw value; `count` items of `format` bits.
struct Property {
  ::Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  std::unique_ptr<unsigned char, XFreeDeleter> data;
};

std::optional<Property> GetProperty(::Display* display, Window window, ::Atom name) {
  Property property;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  g_lastError = 0;
  const int result =
      XGetWindowProperty(display, window, name, 0, 1L << 20, False, AnyPropertyType, &property.type,
                         &property.format, &property.count, &remaining, &data);
  property.data.reset(data);
  // A type of 0 (None) means the window has no such property.
  if (result != Success || g_lastError != 0 || property.type == 0) return std::nullopt;
  return property;
}

// Format-32 items arrive as longs, whatever the size of long.
std::vector<unsigned long> Longs(const Property& property) {
  std::vector<unsigned long> values;
  if (property.format != 32) return values;
  const auto* items = reinterpret_cast<const unsigned long*>(property.data.get());
  values.assign(items, items + property.count);
  return values;
}

void Pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

// A message of the WM_PROTOCOLS kind, as a window manager sends it to a
// window: the protocol, a time (or a stamp to know the answer by) and the
// window itself.
XEvent ProtocolMessage(Window window, Atom protocols, Atom protocol, long time) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(protocol);
  event.xclient.data.l[1] = time;
  event.xclient.data.l[2] = static_cast<long>(window);
  return event;
}

}  // namespace

void RecordXErrors() { XSetErrorHandler(RecordError); }
void ClearXError() { g_lastError = 0; }
int LastXError() { return g_lastError; }

XSession::XSession() {
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) throw std::runtime_error("cannot open the X display named by DISPLAY");
  RecordXErrors();
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  // Fake input needs XTest. The display is closed before throwing, since no destructor runs for an
  // object whose constructor throws.
  if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
    XCloseDisplay(display_);
    throw std::runtime_error("the X server has no XTest extension");
  }
  // Input must not wait for a grab another client might hold.
  XTestGrabControl(display_, True);
}

XSession::~XSession() {
  // The shared image detaches from the server, so it must go before the display is closed.
  shared_.reset();
  if (display_ != nullptr) XCloseDisplay(display_);
}

unsigned long XSession::Intern(std::string_view name) {
  // With False, the atom is created if it does not exist yet.
  return XInternAtom(display_, std::string(name).c_str(), False);
}

std::optional<WindowId> XSession::WaitForClientWindow(pid_t pid, std::chrono::milliseconds timeout,
                                                      std::optional<std::string_view> title) {
  const auto deadline = Clock::now() + timeout;
  const Window root = DefaultRootWindow(display_);
  for (;;) {
    // The window manager lists the windows it manages on the root; the one
    // whose _NET_WM_PID is the child's is the program's top-level window.
    if (const auto clients = GetProperty(display_, root, Intern("_NET_CLIENT_LIST"))) {
      for (const unsigned long window : Longs(*clients)) {
        const auto owner = GetProperty(display_, window, Intern("_NET_WM_PID"));
        if (!owner) continue;
        const auto pids = Longs(*owner);
        // The first 32-bit item is the pid. Windows of other processes, or windows not yet
        // viewable, are skipped.
        if (pids.empty() || static_cast<pid_t>(pids.front()) != pid || !IsOnScreen(window))
          continue;
        // With a title, _NET_WM_NAME must match it exactly; a missing property never matches.
        if (!title || TextProperty(window, "_NET_WM_NAME") == *title) return window;
      }
    }
    // The deadline is checked only after a full pass, so at least one pass always runs.
    if (Clock::now() >= deadline) return std::nullopt;
    Pause(std::chrono::milliseconds(10));
  }
}

bool XSession::IsOnScreen(WindowId window) {
  XWindowAttributes attributes{};
  g_lastError = 0;
  const Status ok = XGetWindowAttributes(display_, window, &attributes);
  // All three must hold: the call succeeded, no error was recorded (for example because the window
  // is gone), and the window is viewable, meaning it and all its ancestors are mapped.
  return ok != 0 && g_lastError == 0 && attributes.map_state == IsViewable;
}

bool XSession::HasInputFocus(WindowId window) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  // Walk up from the focus window: a toolkit may focus a child of its
  // top-level window.
  for (Window current = focus; current != 0 && current != PointerRoot;) {
    if (current == window) return true;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    g_lastError = 0;
    if (XQueryTree(display_, current, &root, &parent, &children, &count) == 0 || g_lastError != 0) {
      return false;
    }
    if (children != nullptr) XFree(children);
    // The root has no parent to climb to.
    if (current == root) break;
    current = parent;
  }
  return false;
}

bool XSession::WaitForInputFocus(WindowId window, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!HasInputFocus(window)) {
    if (Clock::now() >= deadline) return false;
    Pause(std::chrono::milliseconds(5));
  }
  return true;
}

std::optional<std::string> XSession::TextProperty(WindowId window, std::string_view name) {
  const auto property = GetProperty(display_, window, Intern(name));
  // Only 8-bit properties are read as text. `count` is the byte count, so the string takes exactly
  // that length and does not rely on a terminator.
  if (!property || property->format != 8) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(property->data.get()), property->count);
}

std::optional<SizeHints> XSession::NormalHints(WindowId window) {
  XSizeHints hints{};
  long supplied = 0;
  g_lastError = 0;
  // Gives nothing when the window is gone or has no WM_NORMAL_HINTS.
  if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0 || g_lastError != 0)
    return std::nullopt;
  return SizeHints{hints.flags, hints.min_width, hints.min_height, hints.max_width,
                   hints.max_height};
}

std::optional<MotifHints> XSession::Motif(WindowId window) {
  const auto property = GetProperty(display_, window, Intern("_MOTIF_WM_HINTS"));
  if (!property) return std::nullopt;
  const auto fields = Longs(*property);
  // The Motif hints property has five fields in order: flags, functions, decorations, input mode
  // and status. The fourth is the only signed one.
  if (fields.size() < 5) return std::nullopt;
  return MotifHints{fields[0], fields[1], fields[2], static_cast<long>(fields[3]), fields[4]};
}

std::vector<std::string> XSession::AtomListProperty(WindowId window, std::string_view name) {
  std::vector<std::string> names;
  const auto property = GetProperty(display_, window, Intern(name));
  if (!property) return names;
  for (const unsigned long atom : Longs(*property)) {
    std::unique_ptr<char, XFreeDeleter> atomName(XGetAtomName(display_, atom));
    // An atom with no name becomes an empty string, which keeps the list aligned with the
    // property.
    names.emplace_back(atomName ? atomName.get() : "");
  }
  return names;
}

Rect XSession::Geometry(WindowId window) {
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  g_lastError = 0;
  if (XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth) == 0 ||
      g_lastError != 0) {
    // Any failure gives an all-zero rectangle.
    return {};
  }
  Window child = 0;
  // XGetGeometry gives x and y relative to the parent, which may be a window manager's frame;
  // translating the window's origin to the root gives its place on screen.
  XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child);
  return {x, y, static_cast<int>(width), static_cast<int>(height)};
}

Rect XSession::Screen() {
  const int screen = DefaultScreen(display_);
  return {0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

std::optional<double> XSession::DesktopDpi() {
  // The resources xrdb loaded, one "name:\tvalue" line each.
  const char* resources = XResourceManagerString(display_);
  if (resources == nullptr) return std::nullopt;
  const std::string text = resources;
  const std::string key = "Xft.dpi:";
  for (std::size_t line = 0; line < text.size();) {
    // On a last line with no newline, find gives npos, and min clamps it to the end of the text.
    const std::size_t end = std::min(text.find('\n', line), text.size());
    // Matches only at the start of a line, so a longer resource name that ends in Xft.dpi does not
    // count.
    if (text.compare(line, key.size(), key) == 0) {
      // strtod skips the leading tab; text that is not a number gives 0.
      return std::strtod(text.substr(line + key.size(), end - line - key.size()).c_str(), nullptr);
    }
    line = end + 1;
  }
  return std::nullopt;
}

namespace {

// The top bits of an 8-bit channel that a channel of `mask` can hold.
std::uint32_t SignificantBits(unsigned long mask) {
  // A 5-bit channel gives (0xFF << 3) & 0xFF = 0xF8, a 6-bit one gives 0xFC, and 8 bits or more
  // give 0xFF.
  const int bits = std::popcount(mask);
  return bits >= 8 ? 0xFFu : (0xFFu << (8 - bits)) & 0xFFu;
}

// Converts any visual's pixel to 0x00RRGGBB; the common 32-bit layout is
// copied directly.
void CopyPixels(const XImage& image, Pixels& pixels) {
  pixels.significant = SignificantBits(image.red_mask) << 16 |
                       SignificantBits(image.green_mask) << 8 | SignificantBits(image.blue_mask);
  // The fast path needs 32-bit little-endian pixels laid out as 0x00RRGGBB; the mask below drops
  // the top byte.
  const bool direct = image.bits_per_pixel == 32 && image.red_mask == 0xFF0000 &&
                      image.green_mask == 0x00FF00 && image.blue_mask == 0x0000FF &&
                      image.byte_order == LSBFirst;
  for (int y = 0; y < pixels.height; ++y) {
    std::uint32_t* row =
        pixels.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width);
    if (direct) {
      // bytes_per_line can exceed width * 4 because of padding, so each row starts from its own
      // offset.
      const auto* source = reinterpret_cast<const std::uint32_t*>(
          image.data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_line);
      for (int x = 0; x < pixels.width; ++x) row[x] = source[x] & 0x00FFFFFFu;
      continue;
    }
    for (int x = 0; x < pixels.width; ++x) {
      const unsigned long pixel = XGetPixel(const_cast<XImage*>(&image), x, y);
      const auto channel = [pixel](unsigned long mask) -> std::uint32_t {
        if (mask == 0) return 0;
        unsigned long value = pixel & mask;
        // Shifts the mask and value right until the mask's lowest bit is bit 0, then scales to
        // 0..255. For example, mask 0xF800 with pixel bits 0x8000 gives 16 of 31, and 16 * 255 /
        // 31 = 131.
        while ((mask & 1) == 0) {
          mask >>= 1;
          value >>= 1;
        }
        return static_cast<std::uint32_t>(value * 255 / mask);
      };
      row[x] =
          channel(image.red_mask) << 16 | channel(image.green_mask) << 8 | channel(image.blue_mask);
    }
  }
}

}  // namespace

// Owns one shared-memory image of a fixed size and its System V segment. Usable reports whether
// every setup step succeeded at that size, and the destructor undoes whichever steps did.
struct XSession::SharedImage {
  ::Display* display = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;

  SharedImage(::Display* x, int width, int height) : display(x) {
    const int screen = DefaultScreen(x);
    image = XShmCreateImage(
        x, DefaultVisual(x, screen), static_cast<unsigned int>(DefaultDepth(x, screen)), ZPixmap,
        nullptr, &segment, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    if (image == nullptr) return;
    // The segment size comes from the image's own row length, which includes any padding.
    segment.shmid =
        shmget(IPC_PRIVATE,
               static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height),
               IPC_CREAT | 0600);
    if (segment.shmid < 0) return;
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    g_lastError = 0;
    // The server's refusal of an attach arrives asynchronously; XSync waits for it before
    // g_lastError is read.
    const bool attached = XShmAttach(x, &segment) != 0;
    XSync(x, False);
    // Marked for removal now, so that no segment outlives the test even
    // when it is killed; it goes once both sides have detached.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    // An shmid of -1 makes the image unusable, so Read falls back to XGetImage and the destructor
    // skips XShmDetach.
    if (!attached || g_lastError != 0) segment.shmid = -1;
  }
  ~SharedImage() {
    if (image != nullptr && segment.shmid >= 0) XShmDetach(display, &segment);
    // A failed shmat returns (char*)-1, which must not be detached.
    if (segment.shmaddr != nullptr && segment.shmaddr != reinterpret_cast<char*>(-1))
      shmdt(segment.shmaddr);
    if (image != nullptr) {
      // `data` points into the segment, which is already detached; clearing it keeps XDestroyImage
      // from freeing it.
      image->data = nullptr;
      XDestroyImage(image);
    }
  }
  bool Usable(int width, int height) const {
    return image != nullptr && segment.shmid >= 0 && image->width == width &&
           image->height == height;
  }
};

Pixels XSession::Read(WindowId window, const Rect& area) {
  Pixels pixels;
  pixels.width = area.width;
  pixels.height = area.height;
  pixels.rgb.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));

  // The shared image is rebuilt whenever the size differs or the previous one failed, and kept
  // between reads of the same size.
  if (XShmQueryExtension(display_) && (!shared_ || !shared_->Usable(area.width, area.height))) {
    shared_ = std::make_unique<SharedImage>(display_, area.width, area.height);
  }
  if (shared_ && shared_->Usable(area.width, area.height)) {
    g_lastError = 0;
    const bool ok = XShmGetImage(display_, window, shared_->image, area.x, area.y, AllPlanes) != 0;
    // A failure throws rather than returning whatever the reused image held before.
    if (!ok || g_lastError != 0)
      throw std::runtime_error("XShmGetImage failed: the window is gone or off screen");
    CopyPixels(*shared_->image, pixels);
    return pixels;
  }

  g_lastError = 0;
  // Used when the server offers no shared memory or the shared image could not be set up.
  const auto destroy = [](XImage* unwanted) { XDestroyImage(unwanted); };
  std::unique_ptr<XImage, decltype(destroy)> image(
      XGetImage(display_, window, area.x, area.y, static_cast<unsigned int>(area.width),
                static_cast<unsigned int>(area.height), AllPlanes, ZPixmap),
      destroy);
  if (!image || g_lastError != 0)
    throw std::runtime_error("XGetImage failed: the window is gone or off screen");
  CopyPixels(*image, pixels);
  return pixels;
}

// Reading from the root gives what is on screen, including covers and other clients' windows.
Pixels XSession::ReadScreen(const Rect& area) { return Read(DefaultRootWindow(display_), area); }

struct XSession::KeyStroke {
  KeyCode code = 0;
  KeyCode shift = 0;  // nonzero when the keysym sits on the shifted level of its key
};

XSession::KeyStroke XSession::StrokeFor(std::string_view keysymName) {
  const KeySym keysym = XStringToKeysym(std::string(keysymName).c_str());
  if (keysym == NoSymbol) throw std::invalid_argument("unknown keysym " + std::string(keysymName));
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  if (code == 0) throw std::invalid_argument("no key produces " + std::string(keysymName));
  // "+", "*" and the like sit on the shifted level of their key.
  const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym &&
                       XkbKeycodeToKeysym(display_, code, 0, 1) == keysym;
  return {code, shifted ? XKeysymToKeycode(display_, XK_Shift_L) : KeyCode{0}};
}

void XSession::FakeKey(const KeyStroke& stroke, bool press) {
  // Shift goes down before the key and comes up after it, so a press followed by a release wraps
  // the key in Shift.
  if (press && stroke.shift != 0) XTestFakeKeyEvent(display_, stroke.shift, True, CurrentTime);
  XTestFakeKeyEvent(display_, stroke.code, press ? True : False, CurrentTime);
  if (!press && stroke.shift != 0) XTestFakeKeyEvent(display_, stroke.shift, False, CurrentTime);
}

void XSession::PressKey(std::string_view keysym) {
  FakeKey(StrokeFor(keysym), true);
  // XSync makes sure the fake event has reached the server before the caller goes on.
  XSync(display_, False);
}

void XSession::ReleaseKey(std::string_view keysym) {
  FakeKey(StrokeFor(keysym), false);
  XSync(display_, False);
}

void XSession::TypeKey(std::string_view keysym) {
  PressKey(keysym);
  ReleaseKey(keysym);
}

void XSession::MovePointer(WindowId window, int x, int y) {
  const Window root = DefaultRootWindow(display_);
  int rootX = 0;
  int rootY = 0;
  Window child = 0;
  g_lastError = 0;
  // Converts window coordinates to root ones, since the fake motion event is placed in root
  // coordinates of the screen.
  XTranslateCoordinates(display_, window, root, x, y, &rootX, &rootY, &child);
  if (g_lastError != 0) throw std::runtime_error("cannot place the pointer: the window is gone");
  XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
  XSync(display_, False);
}

void XSession::ParkPointer() {
  // Moves the pointer to the screen's bottom-right pixel.
  XTestFakeMotionEvent(display_, DefaultScreen(display_),
                       DisplayWidth(display_, DefaultScreen(display_)) - 1,
                       DisplayHeight(display_, DefaultScreen(display_)) - 1, CurrentTime);
  XSync(display_, False);
}

void XSession::PressAndRelease() {
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XSync(display_, False);
  // The button stays down 20 ms, and each edge is flushed separately.
  Pause(std::chrono::milliseconds(20));
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
  // Stamped after the release, so AwaitClickSpacing counts from the end of this press.
  lastPress_ = Clock::now();
}

void XSession::WaitForButtonsUp() {
  // A window manager's click-to-focus grab freezes the pointer until it has
  // dealt with the press; the release waits in the server meanwhile, while
  // a pointer move made now would already place it: the program would get
  // the release where the move goes, and no move at all.
  const auto deadline = Clock::now() + std::chrono::milliseconds(5000);
  for (;;) {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x, &y,
                  &mask);
    // Returns once buttons 1 to 3 are up, or after 5 s whatever their state.
    if ((mask & (Button1Mask | Button2Mask | Button3Mask)) == 0 || Clock::now() >= deadline) return;
    Pause(std::chrono::milliseconds(2));
  }
}

void XSession::AwaitClickSpacing() {
  const auto earliest = lastPress_ + kClickSpacing;
  const auto now = Clock::now();
  // Sleeps only for the part of kClickSpacing that has not yet passed since the last press.
  if (now < earliest) std::this_thread::sleep_until(earliest);
}

void XSession::Click() {
  AwaitClickSpacing();
  PressAndRelease();
  WaitForButtonsUp();
}

bool XSession::PointerFree(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const int grabbed = XGrabPointer(display_, DefaultRootWindow(display_), False, 0, GrabModeAsync,
                                     GrabModeAsync, 0, 0, CurrentTime);
    // A pointer grab succeeds only while no other client holds one. It is released at once, so
    // success only shows that the pointer is free.
    if (grabbed == GrabSuccess) {
      XUngrabPointer(display_, CurrentTime);
      XSync(display_, False);
      return true;
    }
    if (Clock::now() >= deadline) return false;
    Pause(std::chrono::milliseconds(5));
  }
}

void XSession::DoubleClick() {
  AwaitClickSpacing();
  PressAndRelease();
  // The two presses are 50 ms apart with no spacing wait between them, unlike two calls to Click.
  Pause(std::chrono::milliseconds(50));
  PressAndRelease();
  WaitForButtonsUp();
}

WindowId XSession::MapCover(const Rect& area, std::uint32_t rgb) {
  const WindowId cover = MapOneColour(area, rgb);
  // Raised to the top of the stack, the cover hides what lies under it on screen.
  XRaiseWindow(display_, cover);
  XSync(display_, False);
  return cover;
}

WindowId XSession::MapUnderlay(const Rect& area, std::uint32_t rgb) {
  const WindowId underlay = MapOneColour(area, rgb);
  // Lowered to the bottom of the stack, the underlay shows only where no other window covers it.
  XLowerWindow(display_, underlay);
  XSync(display_, False);
  return underlay;
}

WindowId XSession::MapOneColour(const Rect& area, std::uint32_t rgb) {
  const int screen = DefaultScreen(display_);
  XColor color{};
  // Widens 8 bits to 16 by multiplying by 0x101, which repeats the byte: 0xAB becomes 0xABAB, and
  // 0xFF becomes 0xFFFF.
  color.red = static_cast<unsigned short>((rgb >> 16 & 0xFF) * 0x101);
  color.green = static_cast<unsigned short>((rgb >> 8 & 0xFF) * 0x101);
  color.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
  // XAllocColor may give the nearest colour the colormap can hold; it returns 0 only when none can
  // be had.
  if (XAllocColor(display_, DefaultColormap(display_, screen), &color) == 0) {
    throw std::runtime_error("cannot allocate the cover's colour");
  }
  XSetWindowAttributes attributes{};
  attributes.background_pixel = color.pixel;
  // Override-redirect keeps a window manager from framing, moving or restacking the window.
  attributes.override_redirect = True;
  const Window cover = XCreateWindow(
      display_, DefaultRootWindow(display_), area.x, area.y, static_cast<unsigned int>(area.width),
      static_cast<unsigned int>(area.height), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWBackPixel | CWOverrideRedirect, &attributes);
  XMapWindow(display_, cover);
  // Not synced here; the callers raise or lower the window and then sync.
  return cover;
}

void XSession::DestroyWindow(WindowId window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

void XSession::TypeKeyAndDestroyWindow(std::string_view keysym, WindowId window) {
  const KeyStroke stroke = StrokeFor(keysym);
  // The key events and the destroy request go out in one batch with a single sync, so the window
  // is destroyed right behind the key events.
  FakeKey(stroke, true);
  FakeKey(stroke, false);
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

bool XSession::AnswersPing(WindowId window, std::chrono::milliseconds timeout) {
  // The answer goes to the root window, for whoever listens there. The
  // standard says to those who listen for changes of the root's children;
  // Qt sends it to those who listen for changes of the root itself.
  const Window root = DefaultRootWindow(display_);
  XSelectInput(display_, root, SubstructureNotifyMask | StructureNotifyMask);
  // The counter persists across calls, so each ping has its own stamp and a late answer to an
  // earlier ping is not taken for this one.
  static long serial = 0;
  const long stamp = ++serial;
  XEvent ping = ProtocolMessage(window, Intern("WM_PROTOCOLS"), Intern("_NET_WM_PING"), stamp);
  // An empty event mask sends the message to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &ping);
  XSync(display_, False);

  bool answered = false;
  const auto deadline = Clock::now() + timeout;
  while (!answered && Clock::now() < deadline) {
    if (XPending(display_) == 0) {
      Pause(std::chrono::milliseconds(5));
      continue;
    }
    XEvent event{};
    XNextEvent(display_, &event);
    // The answer must come back on the root carrying the same protocol, stamp and window as the
    // ping.
    answered = event.type == ClientMessage && event.xclient.window == root &&
               event.xclient.message_type == ping.xclient.message_type &&
               event.xclient.data.l[0] == ping.xclient.data.l[0] &&
               event.xclient.data.l[1] == stamp &&
               event.xclient.data.l[2] == ping.xclient.data.l[2];
  }
  // Nothing else here reads events: the rest of what came meanwhile goes.
  XSelectInput(display_, root, NoEventMask);
  // XSync with discard True drops every event still queued, including those from before the ping.
  XSync(display_, True);
  return answered;
}

void XSession::ResizeWindow(WindowId window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned int>(width),
                static_cast<unsigned int>(height));
  XSync(display_, False);
}

void XSession::SendCloseRequest(WindowId window) {
  XEvent event =
      ProtocolMessage(window, Intern("WM_PROTOCOLS"), Intern("WM_DELETE_WINDOW"), CurrentTime);
  // As with the ping, an empty mask delivers the request to the window's own client.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

}  // namespace wintest
