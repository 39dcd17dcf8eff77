// The forms runtime as the program sees it: a window built from a stored
// layout, one picture surface with its input events, invisible image holders
// carrying decoded pictures, and a handful of operations. Plain C++ on
// purpose: the program's logic builds against this header alone, and runs
// unchanged on the Qt implementation and on the scripted fake used in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace forms {

// A decoded picture, owned by the runtime. Holders, the program's tables and
// the surface share one instance; nothing ever copies the pixels.
class Picture {
 public:
  virtual ~Picture() = default;

 protected:
  Picture() = default;
  Picture(const Picture&) = default;
  Picture& operator=(const Picture&) = default;
};
using PictureRef = std::shared_ptr<const Picture>;

// What went wrong when the runtime's error report is raised.
enum class RuntimeFault {
  ShowPictureFailed,   // the surface refused a picture
  WindowMethodFailed,  // the form's window method returned a failure status
  IndexOutOfRange,     // a table index outside its bounds
  FloatingPoint,       // overflow, invalid operation or division by zero
};

// Human-readable wording of a fault, shared by every implementation.
std::string_view DescribeFault(RuntimeFault fault) noexcept;

// The events the runtime raises on the program's form. Handler names follow
// the control and the event they belong to.
class FormEvents {
 public:
  virtual ~FormEvents() = default;

  // Raised once, after the window has been built and shown. May never return.
  virtual void Form_Activate() = 0;

  virtual void Picture1_Click() = 0;
  // A double-click arrives as Click (first press) followed by DblClick.
  virtual void Picture1_DblClick() = 0;
  // One call per typed character; the code is that of the character
  // (27 for Esc), as a signed 16-bit number. The handler must not change it.
  virtual void Picture1_KeyPress(const std::int16_t& KeyAscii) = 0;
  // X and Y are in the surface's user scale. Button and Shift carry the
  // mouse-button and modifier state.
  virtual void Picture1_MouseMove(const std::int16_t& Button, const std::int16_t& Shift,
                                  const float& X, const float& Y) = 0;
};

// The operations the program calls, and what every runtime does when the
// desktop asks to close the window. Both implementations (over Qt, and the
// scripted fake of the tests) keep to what is written here; a test runs one
// table of cases against both.
//
// The handlers of the surface's events run only inside DoEvents: no other
// operation runs one. The program calls the operations from its one thread
// only, and never calls DoEvents from inside a handler.
class Runtime {
 public:
  virtual ~Runtime() = default;

  // The decoded picture that the named image holder ("Image1" ...
  // "Image24") carries: the same shared instance on every call, never a
  // copy, and never null for a holder of the layout. Any other name (case
  // and digits must match exactly) gives null; nothing is reported.
  virtual PictureRef HolderPicture(std::string_view holderName) = 0;

  // Hands a picture that HolderPicture gave to the surface, which keeps it
  // and drops the one it kept before; it is on screen once the next
  // DoEvents returns. Handing over the picture already kept succeeds and
  // changes nothing. Null, or a picture this runtime did not give, is
  // refused: false, and the surface keeps what it had, on screen as before.
  [[nodiscard]] virtual bool ShowPicture(const PictureRef& picture) = 0;

  // One event-processing pass: runs the handlers of the input queued before
  // the call, one after another in the order it came, each to its end; then
  // carries out pending repaints and returns. With nothing queued it runs no
  // handler. Input that arrives during the pass may wait for the next one.
  // A handler that ends the program ends it inside the pass: the rest of the
  // queued input is never handled and DoEvents does not return.
  virtual void DoEvents() = 0;

  // Ends the program at once with exit status 0: it never returns, no
  // further code of the program runs (no handler, nothing after the call),
  // and the window goes with it. It does not call the window method.
  [[noreturn]] virtual void End() = 0;

  // Shows the report of `fault` (on stderr, "<program>: run-time error:
  // <DescribeFault>", and in a box the user dismisses), runs no handler
  // while it is up, and then ends the program with exit status 1. It never
  // returns.
  [[noreturn]] virtual void ReportRuntimeError(RuntimeFault fault) = 0;

  // The form's argument-less window method, called just before the program
  // ends. It has no effect the program can see; false means it failed.
  [[nodiscard]] virtual bool WindowMethod() = 0;

 protected:
  Runtime() = default;
  Runtime(const Runtime&) = default;
  Runtime& operator=(const Runtime&) = default;

  // The desktop's request to close the window (which has no close box, but
  // a desktop may offer its own close command) comes with the input and is
  // handled inside the pass that handles it, or at once while the window is
  // still being shown, before Activate. The program has no handler for it,
  // so the runtime ends the program the way the program's own ways out do:
  // the window method, then End; a failing window method is reported
  // instead (WindowMethodFailed). It never returns.
  void EndOnCloseRequest();
};

}  // namespace forms
