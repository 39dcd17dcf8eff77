#include "forms/qt/application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "forms/qt/form_window.h"
#include "forms/qt/picture_surface.h"
#include "forms/qt/qt_runtime.h"
#include "forms/qt/x11_display.h"

namespace forms::qt {
namespace {

// How long start-up waits for the window manager to map the window before
// raising Activate anyway.
constexpr int kExposeTimeoutMs = 5000;

// Input that comes before Activate stays queued: the program's handlers run
// only inside its own event-processing passes.
void WaitUntilExposed(const FormWindow& window) {
  QWindow* handle = window.windowHandle();
  // Keeps the wait below from sleeping past the deadline.
  QTimer wakeUp;
  wakeUp.start(50);
  QElapsedTimer waited;
  waited.start();
  while (!handle->isExposed() && waited.elapsed() < kExposeTimeoutMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::WaitForMoreEvents);
  }
  // The first paint: the border and the surface's empty background.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // Qt sets aside the X input read during the wait, and under its default
  // (GLib) dispatcher hands it out only after the X connection next wakes
  // the event loop. A key typed the moment the window got the focus, with
  // nothing after it, would wait there for good: the first pass must find
  // it.
  QAbstractEventDispatcher::instance()->wakeUp();
}

}  // namespace

void PrintError(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", kProgramName, line.c_str());
  std::fflush(stderr);
}

StartupMessages::StartupMessages() {
  holding_ = true;
  previous_ = qInstallMessageHandler(&Handle);
}

StartupMessages::~StartupMessages() {
  qInstallMessageHandler(previous_);
  std::vector<Held> held;
  {
    const std::lock_guard lock(heldLock_);
    holding_ = false;
    held.swap(held_);
  }
  for (const Held& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
    qt_message_output(message.type, context, message.text);
  }
}

void StartupMessages::Handle(QtMsgType type, const QMessageLogContext& context,
                             const QString& text) {
  std::unique_lock lock(heldLock_);
  if (!holding_) {
    // Sent from another thread just as the hold ended: it goes out as usual.
    lock.unlock();
    qt_message_output(type, context, text);
    return;
  }
  if (type != QtFatalMsg) {
    held_.push_back({type, QByteArray(context.category ? context.category : "default"), text});
    return;
  }
  // The first warning names the cause; the fatal message only says that
  // no platform could start.
  const QString& reason = held_.empty() ? text : held_.front().text;
  PrintError("cannot start: " + reason.section(QLatin1Char('\n'), 0, 0).toStdString());
  ExitNow(EXIT_FAILURE);
}

int RunApplication(int argc, char** argv, const FormLayout& layout, const FormFactory& makeForm) {
  // The window-manager hints are X11's; on a Wayland desktop the program
  // runs through its X server.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  if (x11::StartingOnX11()) {
    if (const auto problem = x11::DisplayProblem()) {
      PrintError(*problem);
      return EXIT_FAILURE;
    }
  }

  // A write to an X server that has just gone raises SIGPIPE, whose default
  // action kills the program without a word. Ignored, the write fails
  // instead and marks the connection broken; Qt's event dispatch then says
  // so on stderr and ends the program with status 1.
  std::signal(SIGPIPE, SIG_IGN);

  // The program takes no command line, so Qt sees none either.
  static std::string programName(kProgramName);
  static char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : programName.data(), nullptr};
  static int qtArgc = 1;
  std::optional<StartupMessages> startup(std::in_place);
  QApplication application(qtArgc, qtArgv);
  // Over before the window is built, so the threads that decode its frames
  // never meet the hold; Qt's own threads may.
  startup.reset();

  FormWindow window(layout);
  if (window.LoadProblem()) {
    PrintError(*window.LoadProblem());
    return EXIT_FAILURE;
  }
  QtRuntime runtime(window);
  const std::unique_ptr<FormEvents> form = makeForm(runtime);
  runtime.Attach(*form);

  window.show();
  // A window manager focuses a new window by itself; without one nobody
  // else would, and no key would reach the surface.
  window.activateWindow();
  WaitUntilExposed(window);

  // Called from here rather than from an event handler, so that input
  // handlers only ever run nested in the form's own DoEvents calls.
  form->Form_Activate();
  return EXIT_SUCCESS;
}

}  // namespace forms::qt
