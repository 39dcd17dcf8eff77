// A run-time fault in the program reaches the user: one line on stderr, a
// message box on the desktop that waits to be dismissed, then exit status 1.
// The fault is the floating-point one of the pointer's pace, forced by a
// build of the program whose pointer reports an X far off the scale.
#include <sys/wait.h>

#include <string>
#include <thread>

#include "viewer_fixture.h"

namespace wintest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kReportLine[] = "h12-viewer: run-time error: floating-point fault\n";
constexpr char kReportTitle[] = "h12-viewer";

class FaultReportTest : public ViewerTest {
 protected:
  std::string ProgramPath() const override { return H12_FAULTY_POINTER_VIEWER_PATH; }

  bool WaitForStderr(const std::string& text, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Viewer().Stderr().find(text) == std::string::npos) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
  }
};

TEST_F(FaultReportTest, PointerPaceFaultIsReportedAndEndsWithStatus1) {
  ASSERT_TRUE(WaitForPlayback()) << "the frames do not change";
  // Y must be well above 0 for the product to overflow.
  X().MovePointer(Window(), 500, 300);

  ASSERT_TRUE(WaitForStderr(kReportLine, kFrameTimeout)) << "stderr:\n" << Viewer().Stderr();
  const auto box = X().WaitForClientWindow(Viewer().Pid(), kStartTimeout, kReportTitle);
  ASSERT_TRUE(box) << "no window titled \"" << kReportTitle << "\" appeared";
  // The report waits for the user: the program neither ends nor goes on.
  std::this_thread::sleep_for(milliseconds(500));
  ASSERT_TRUE(Viewer().Running()) << "the program ended before the report was dismissed";

  ASSERT_TRUE(X().WaitForInputFocus(*box, kFrameTimeout))
      << "the report never got the keyboard focus";
  X().TypeKey("Return");
  const auto status = Viewer().WaitForExit(kExitTimeout);
  ASSERT_TRUE(status) << "the program still runs after the report was dismissed";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << DescribeWaitStatus(*status);
  // Said once, not once per pointer move that came after the fault.
  const std::string said = Viewer().Stderr();
  EXPECT_EQ(said.find(kReportLine), said.rfind(kReportLine)) << said;
}

}  // namespace
}  // namespace wintest
