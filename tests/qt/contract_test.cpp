// What forms/runtime.h promises, as one table of cases run against both
// runtimes: the Qt one (on the offscreen platform) and the scripted fake
// that the program's own tests stand on. A case that ends the program runs
// in a child process, where both runtimes end it the same observable way:
// an exit status, and the report's line on stderr.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "forms/fake_runtime.h"
#include "forms/qt/decoded_picture.h"
#include "forms/qt/form_window.h"
#include "forms/qt/picture_surface.h"
#include "forms/qt/qt_runtime.h"
#include "viewer/form1_layout.h"

namespace forms::testing {
namespace {

constexpr int kHolders = 24;
constexpr std::int16_t kEsc = 27;
// Status of a child whose handler ran when none may, or whose call returned
// when it must not.
constexpr int kHandlerRan = 3;
constexpr int kReturned = 4;

std::string Holder(int number) { return "Image" + std::to_string(number); }

// Writes down the keys it gets. On request, Esc ends the program, and any
// handler that runs at all ends the process with kHandlerRan.
class ContractForm final : public FormEvents {
 public:
  void Form_Activate() override {}
  void Picture1_Click() override { Handled(); }
  void Picture1_DblClick() override { Handled(); }
  void Picture1_KeyPress(const std::int16_t& KeyAscii) override {
    Handled();
    keys.push_back(KeyAscii);
    if (endOnEsc != nullptr && KeyAscii == kEsc) endOnEsc->End();
  }
  void Picture1_MouseMove(const std::int16_t&, const std::int16_t&, const float&,
                          const float&) override {
    Handled();
  }

  std::vector<std::int16_t> keys;
  Runtime* endOnEsc = nullptr;
  bool noHandlerMayRun = false;

 private:
  void Handled() const {
    if (noHandlerMayRun) std::_Exit(kHandlerRan);
  }
};

// One runtime under test, and what a case needs to drive and watch it.
class Subject {
 public:
  virtual ~Subject() = default;
  virtual Runtime& runtime() = 0;
  // Input as the desktop queues it: for the next DoEvents to handle.
  virtual void QueueKey(std::int16_t code) = 0;
  virtual void QueueCloseRequest() = 0;
  // The picture the surface keeps, and whether the window shows `picture`.
  virtual const Picture* Kept() = 0;
  virtual bool OnScreen(const PictureRef& picture) = 0;
  // A picture of this runtime's own kind that it did not give.
  virtual PictureRef NotGiven() = 0;
  // Runs `act`, which must end the program, so that the process ends as
  // the runtime ends the program.
  virtual void RunToTheEnd(const std::function<void()>& act) = 0;

  ContractForm form;
};

class QtSubject final : public Subject {
 public:
  QtSubject() {
    runtime_.Attach(form);
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  Runtime& runtime() override { return runtime_; }
  void QueueKey(std::int16_t code) override {
    const QString text(QChar(static_cast<char16_t>(code)));
    QCoreApplication::postEvent(
        window_.windowHandle(),
        new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text));
  }
  void QueueCloseRequest() override {
    // What the window manager's close message becomes.
    QCoreApplication::postEvent(window_.windowHandle(), new QCloseEvent);
  }
  const Picture* Kept() override { return window_.surface().shown().get(); }
  bool OnScreen(const PictureRef& picture) override {
    // The part of a frame that the window shows, from client pixel (2, 2).
    const QRect visible(0, 0, 1014, 734);
    const QImage screen = window_.screen()
                              ->grabWindow(window_.winId())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const auto* decoded = dynamic_cast<const qt::DecodedPicture*>(picture.get());
    return decoded != nullptr &&
           screen.copy(visible.translated(2, 2)) == decoded->image().copy(visible);
  }
  PictureRef NotGiven() override {
    QImage image(1024, 768, QImage::Format_RGB32);
    image.fill(Qt::red);
    return std::make_shared<const qt::DecodedPicture>(image);
  }
  void RunToTheEnd(const std::function<void()>& act) override {
    // The report waits for the user: dismissed here as soon as it is up.
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [] {
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    dismiss.start(20);
    act();
    std::_Exit(kReturned);
  }

 private:
  qt::FormWindow window_{viewer::Form1Layout()};
  qt::QtRuntime runtime_{window_};
};

class FakeSubject final : public Subject {
 public:
  FakeSubject() { runtime_.Attach(form); }

  Runtime& runtime() override { return runtime_; }
  void QueueKey(std::int16_t code) override {
    runtime_.Queue(runtime_.passes() + 1, fake::Key{code});
  }
  void QueueCloseRequest() override { runtime_.Queue(runtime_.passes() + 1, fake::CloseRequest{}); }
  const Picture* Kept() override { return runtime_.shown().get(); }
  bool OnScreen(const PictureRef& picture) override { return runtime_.onScreen() == picture; }
  PictureRef NotGiven() override { return std::make_shared<const fake::FakePicture>(3); }
  void RunToTheEnd(const std::function<void()>& act) override {
    // The fake ends the program by unwinding; what it recorded is what the
    // process shows here.
    try {
      act();
    } catch (const fake::ProgramEnded& ended) {
      if (ended.fault) {
        const std::string_view description = DescribeFault(*ended.fault);
        std::fprintf(stderr, "run-time error: %.*s\n", static_cast<int>(description.size()),
                     description.data());
      }
      std::fflush(stderr);
      std::_Exit(ended.status);
    }
    std::_Exit(kReturned);
  }

 private:
  fake::FakeRuntime runtime_;
};

enum class Implementation { Qt, Fake };

std::unique_ptr<Subject> Make(Implementation implementation) {
  if (implementation == Implementation::Qt) return std::make_unique<QtSubject>();
  return std::make_unique<FakeSubject>();
}

// Runs `act` in a child process, where it must end the program with
// `status`, having said `said` on stderr.
void ExpectEnds(Subject& subject, const std::function<void()>& act, int status,
                const std::string& said = "") {
  EXPECT_EXIT(subject.RunToTheEnd(act), ::testing::ExitedWithCode(status), said);
}

// The cases: each clause of the contract, in terms both runtimes share.

void EachHolderGivesItsOwnSharedPicture(Subject& s) {
  std::set<const Picture*> distinct;
  for (int number = 1; number <= kHolders; ++number) {
    SCOPED_TRACE(Holder(number));
    const PictureRef picture = s.runtime().HolderPicture(Holder(number));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(s.runtime().HolderPicture(Holder(number)).get(), picture.get());
    distinct.insert(picture.get());
  }
  EXPECT_EQ(distinct.size(), std::size_t{kHolders});
}

void AnyOtherNameGivesNull(Subject& s) {
  for (const char* name : {"Image0", "Image25", "image1", "IMAGE1", "Image01", "Image1 ", " Image1",
                           "Image", "Picture1", "Form1", ""}) {
    EXPECT_EQ(s.runtime().HolderPicture(name), nullptr) << '"' << name << '"';
  }
}

void ShownPictureIsKeptAndOnScreenOnceThePassReturns(Subject& s) {
  for (const int number : {1, 7}) {
    SCOPED_TRACE(Holder(number));
    const PictureRef picture = s.runtime().HolderPicture(Holder(number));
    ASSERT_TRUE(s.runtime().ShowPicture(picture));
    EXPECT_EQ(s.Kept(), picture.get());
    s.runtime().DoEvents();
    EXPECT_TRUE(s.OnScreen(picture));
  }
}

void ShowingTheKeptPictureAgainSucceedsAndChangesNothing(Subject& s) {
  const PictureRef picture = s.runtime().HolderPicture(Holder(5));
  ASSERT_TRUE(s.runtime().ShowPicture(picture));
  s.runtime().DoEvents();
  EXPECT_TRUE(s.runtime().ShowPicture(picture));
  EXPECT_EQ(s.Kept(), picture.get());
  s.runtime().DoEvents();
  EXPECT_TRUE(s.OnScreen(picture));
}

// Null, a picture of another kind, and one of the runtime's own kind that
// it did not give: all refused, and the window goes on showing what it
// showed.
void PictureNotGivenIsRefusedAndTheSurfaceKeepsItsOwn(Subject& s) {
  class OtherKind final : public Picture {};
  const PictureRef shown = s.runtime().HolderPicture(Holder(2));
  ASSERT_TRUE(s.runtime().ShowPicture(shown));
  s.runtime().DoEvents();
  const std::vector<std::pair<const char*, PictureRef>> refused = {
      {"null", nullptr},
      {"another kind", std::make_shared<const OtherKind>()},
      {"not given", s.NotGiven()}};
  for (const auto& [what, picture] : refused) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(s.runtime().ShowPicture(picture));
    EXPECT_EQ(s.Kept(), shown.get());
    s.runtime().DoEvents();
    EXPECT_TRUE(s.OnScreen(shown));
  }
}

void QueuedInputIsHandledInOrderInsideThePass(Subject& s) {
  s.QueueKey('.');
  s.QueueKey('/');
  s.QueueKey('a');
  EXPECT_TRUE(s.form.keys.empty()) << "handled before the pass";
  s.runtime().DoEvents();
  EXPECT_EQ(s.form.keys, (std::vector<std::int16_t>{'.', '/', 'a'}));
  s.runtime().DoEvents();
  EXPECT_EQ(s.form.keys.size(), 3U) << "handled twice";
}

void NoOtherOperationRunsAHandler(Subject& s) {
  s.QueueKey('+');
  const PictureRef picture = s.runtime().HolderPicture(Holder(3));
  EXPECT_TRUE(s.runtime().ShowPicture(picture));
  EXPECT_FALSE(s.runtime().ShowPicture(nullptr));
  EXPECT_TRUE(s.runtime().WindowMethod());
  EXPECT_TRUE(s.form.keys.empty());
  s.runtime().DoEvents();
  EXPECT_EQ(s.form.keys, std::vector<std::int16_t>{'+'});
}

void PassWithNothingQueuedRunsNoHandler(Subject& s) {
  s.form.noHandlerMayRun = true;
  s.runtime().DoEvents();
  s.runtime().DoEvents();
}

void EndEndsWithStatus0(Subject& s) {
  // Queued input is never handled: no code of the program runs after End.
  s.QueueKey('+');
  s.form.noHandlerMayRun = true;
  ExpectEnds(
      s, [&] { s.runtime().End(); }, 0);
}

void HandlerThatEndsTheProgramEndsItInsideThePass(Subject& s) {
  s.QueueKey(kEsc);
  s.QueueKey('+');
  s.form.endOnEsc = &s.runtime();
  ExpectEnds(
      s,
      [&] {
        s.runtime().DoEvents();
        // Reached only if End returned: then no further handler may run.
        s.form.noHandlerMayRun = true;
      },
      0);
}

void RuntimeErrorIsReportedThenEndsWithStatus1(Subject& s) {
  s.QueueKey('+');
  s.form.noHandlerMayRun = true;
  for (const RuntimeFault fault :
       {RuntimeFault::ShowPictureFailed, RuntimeFault::WindowMethodFailed,
        RuntimeFault::IndexOutOfRange, RuntimeFault::FloatingPoint}) {
    SCOPED_TRACE(std::string(DescribeFault(fault)));
    ExpectEnds(
        s, [&] { s.runtime().ReportRuntimeError(fault); }, 1,
        "run-time error: " + std::string(DescribeFault(fault)));
  }
}

void CloseRequestEndsTheProgramWithStatus0(Subject& s) {
  s.QueueCloseRequest();
  ExpectEnds(
      s, [&] { s.runtime().DoEvents(); }, 0);
}

struct ContractCase {
  const char* name;
  void (*check)(Subject&);
};

const ContractCase kCases[] = {
    {"EachHolderGivesItsOwnSharedPicture", EachHolderGivesItsOwnSharedPicture},
    {"AnyOtherNameGivesNull", AnyOtherNameGivesNull},
    {"ShownPictureIsKeptAndOnScreenOnceThePassReturns",
     ShownPictureIsKeptAndOnScreenOnceThePassReturns},
    {"ShowingTheKeptPictureAgainSucceedsAndChangesNothing",
     ShowingTheKeptPictureAgainSucceedsAndChangesNothing},
    {"PictureNotGivenIsRefusedAndTheSurfaceKeepsItsOwn",
     PictureNotGivenIsRefusedAndTheSurfaceKeepsItsOwn},
    {"QueuedInputIsHandledInOrderInsideThePass", QueuedInputIsHandledInOrderInsideThePass},
    {"NoOtherOperationRunsAHandler", NoOtherOperationRunsAHandler},
    {"PassWithNothingQueuedRunsNoHandler", PassWithNothingQueuedRunsNoHandler},
    {"EndEndsWithStatus0", EndEndsWithStatus0},
    {"HandlerThatEndsTheProgramEndsItInsideThePass", HandlerThatEndsTheProgramEndsItInsideThePass},
    {"RuntimeErrorIsReportedThenEndsWithStatus1", RuntimeErrorIsReportedThenEndsWithStatus1},
    {"CloseRequestEndsTheProgramWithStatus0", CloseRequestEndsTheProgramWithStatus0},
};

void PrintTo(const ContractCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(Implementation implementation, std::ostream* out) {
  *out << (implementation == Implementation::Qt ? "Qt" : "Fake");
}

using ContractParam = std::tuple<Implementation, ContractCase>;

class ContractTest : public ::testing::TestWithParam<ContractParam> {
 protected:
  // The Qt runtime has threads of its own: a child starts afresh and runs
  // the case up to the point that must end it.
  static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(ContractTest, Holds) {
  const auto& [implementation, contractCase] = GetParam();
  const std::unique_ptr<Subject> subject = Make(implementation);
  contractCase.check(*subject);
}

std::string CaseName(const ::testing::TestParamInfo<ContractParam>& test) {
  const Implementation implementation = std::get<Implementation>(test.param);
  return std::string(implementation == Implementation::Qt ? "Qt_" : "Fake_") +
         std::get<ContractCase>(test.param).name;
}

INSTANTIATE_TEST_SUITE_P(BothRuntimes, ContractTest,
                         ::testing::Combine(::testing::Values(Implementation::Qt,
                                                              Implementation::Fake),
                                            ::testing::ValuesIn(kCases)),
                         CaseName);

// Only the fake's window method can be made to fail; the close request then
// reports it as the program's own ways out would.
TEST(FakeContractTest, CloseRequestWithAFailingWindowMethodIsReported) {
  fake::FakeRuntime runtime;
  ContractForm form;
  runtime.Attach(form);
  runtime.FailWindowMethod(true);
  runtime.Queue(1, fake::CloseRequest{});
  try {
    runtime.DoEvents();
    FAIL() << "the pass returned";
  } catch (const fake::ProgramEnded& ended) {
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.fault, RuntimeFault::WindowMethodFailed);
  }
  ASSERT_EQ(runtime.calls().size(), 3U);
  EXPECT_EQ(runtime.calls()[1].kind, fake::Call::Kind::WindowMethod);
  EXPECT_EQ(runtime.calls()[2].kind, fake::Call::Kind::Error);
}

}  // namespace
}  // namespace forms::testing
