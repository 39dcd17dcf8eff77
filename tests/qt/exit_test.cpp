// While the run-time error report is up, input that reaches the surface
// runs no handler, even past Qt's modal blocking. Runs in a child process.
// (End, the report's status and the close request are in contract_test.cpp,
// for both runtimes.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "tests/qt/window_fixture.h"

namespace forms::qt::testing {
namespace {

class ExitTest : public WindowTest {
 protected:
  static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Leaves through another door if any of the program's handlers runs.
class FailingForm final : public FormEvents {
 public:
  void Form_Activate() override { std::_Exit(3); }
  void Picture1_Click() override { std::_Exit(3); }
  void Picture1_DblClick() override { std::_Exit(3); }
  void Picture1_KeyPress(const std::int16_t&) override { std::_Exit(3); }
  void Picture1_MouseMove(const std::int16_t&, const std::int16_t&, const float&,
                          const float&) override {
    std::_Exit(3);
  }
};

TEST_F(ExitTest, RunTimeErrorIsReportedThenExitsWithFailure) {
  ShowWindow();
  FailingForm failing;
  runtime.Attach(failing);
  auto report = [&] {
    // A key that reaches the surface while the report is up, past Qt's
    // modal blocking; then the user dismisses the report.
    QTimer::singleShot(0, [&] {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
      QCoreApplication::sendEvent(&surface(), &key);
    });
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [] {
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    dismiss.start(20);
    runtime.ReportRuntimeError(RuntimeFault::IndexOutOfRange);
  };
  EXPECT_EXIT(report(), ::testing::ExitedWithCode(1),
              "h12-viewer: run-time error: frame index out of range");
}

}  // namespace
}  // namespace forms::qt::testing
