/*
 * Gives every implementation the same wording for each fault, and the close-request path: the
 * window method, then End, or a failure report instead.
 */
#include "forms/runtime.h"

namespace forms {

std::string_view DescribeFault(RuntimeFault fault) noexcept {
  switch (fault) {
    case RuntimeFault::ShowPictureFailed:
      return "the picture could not be shown";
    case RuntimeFault::WindowMethodFailed:
      return "the window reported a failure";
    case RuntimeFault::IndexOutOfRange:
      return "frame index out of range";
    case RuntimeFault::FloatingPoint:
      return "floating-point fault";
  }
  // Reached only for a value outside the four enumerators, such as one cast from an integer.
  return "unknown fault";
}

void Runtime::EndOnCloseRequest() {
  if (!WindowMethod()) ReportRuntimeError(RuntimeFault::WindowMethodFailed);
  End();
}

}  // namespace forms
