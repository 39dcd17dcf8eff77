#include "forms/qt/qt_runtime.h"

#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

#include "forms/qt/form_window.h"
#include "forms/qt/picture_surface.h"
#include "forms/qt/x11_display.h"

namespace forms::qt {
namespace {

// One round of the dispatcher handles what was ready when it began; what that
// work queues in turn (posted events, more input read off the connection)
// waits for another round. So a pass repeats rounds while they find work, up
// to a bound that keeps a flood of input from holding the caller.
constexpr int kMaxRoundsPerPass = 4;

}  // namespace

void ExitNow(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

QtRuntime::QtRuntime(FormWindow& window)
    : window_(window), dispatcher_(QAbstractEventDispatcher::instance()), x11_(x11::Connection()) {
  // Without this the window would close and the playback loop spin on
  // unseen.
  window_.SetCloseRequestHandler([this] { EndOnCloseRequest(); });
}

void QtRuntime::Attach(FormEvents& form) { window_.surface().SetEvents(&form); }

PictureRef QtRuntime::HolderPicture(std::string_view holderName) {
  PictureRef picture = window_.HolderPicture(holderName);
  if (picture) given_.insert(picture.get());
  return picture;
}

bool QtRuntime::ShowPicture(const PictureRef& picture) {
  if (!given_.contains(picture.get())) return false;
  return window_.surface().Show(picture);
}

void QtRuntime::DoEvents() {
  for (int round = 0; round < kMaxRoundsPerPass; ++round) {
    if (!dispatcher_->processEvents(QEventLoop::AllEvents)) break;
  }
  window_.surface().PaintPending();
  // What the pass left buffered goes out now: the program may count for a
  // long while before its next pass.
  if (x11_ != nullptr) xcb_flush(x11_);
}

void QtRuntime::End() { ExitNow(EXIT_SUCCESS); }

void QtRuntime::ReportRuntimeError(RuntimeFault fault) {
  // No handler of the program may run while the report is up.
  window_.surface().SetEvents(nullptr);
  const std::string_view description = DescribeFault(fault);
  std::fprintf(stderr, "%s: run-time error: %.*s\n", kProgramName,
               static_cast<int>(description.size()), description.data());
  std::fflush(stderr);
  QMessageBox box(
      QMessageBox::Critical, QString::fromLatin1(kProgramName),
      QStringLiteral("The animation has to stop: %1.")
          .arg(QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size()))),
      QMessageBox::Ok, &window_);
  box.exec();
  ExitNow(EXIT_FAILURE);
}

bool QtRuntime::WindowMethod() { return true; }

}  // namespace forms::qt
