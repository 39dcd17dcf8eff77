// Start-up of the forms runtime over Qt 6 Widgets.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "forms/layout.h"
#include "forms/runtime.h"

namespace forms::qt {

using FormFactory = std::function<std::unique_ptr<FormEvents>(Runtime&)>;

// Builds the window from `layout`, decoding every holder's picture, shows it,
// then raises Activate once on the form that `makeForm` creates. The program
// ends from inside its handlers (End, ReportRuntimeError); this returns only
// when start-up itself fails, with the process's exit status.
int RunApplication(int argc, char** argv, const FormLayout& layout, const FormFactory& makeForm);

// One line on stderr in the program's name.
void PrintError(const std::string& line);

// A platform that cannot start makes Qt print a cascade of warnings and then
// abort with a core dump. While the application object is being built, this
// holds Qt's messages back: a fatal one becomes one line and exit status 1,
// and after a good start the held ones go out as usual. Qt may report from
// threads of its own meanwhile (the X connection's reader, D-Bus). One at a
// time.
class StartupMessages {
 public:
  StartupMessages();
  ~StartupMessages();
  StartupMessages(const StartupMessages&) = delete;
  StartupMessages& operator=(const StartupMessages&) = delete;

 private:
  struct Held {
    QtMsgType type;
    QByteArray category;
    QString text;
  };

  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

  static inline QtMessageHandler previous_ = nullptr;
  static inline std::mutex heldLock_;
  static inline bool holding_ = false;
  static inline std::vector<Held> held_;
};

}  // namespace forms::qt
