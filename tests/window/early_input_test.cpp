// A key typed the moment the window gets the focus, while the program is
// still showing its window, reaches it. Run on a server without a window
// manager: there nobody but the program gives its window the focus, and a
// test can play the window manager's part to choose when the window
// appears.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "viewer_fixture.h"
#include "window_manager_stand_in.h"
#include "x11_harness.h"

namespace wintest {
namespace {

class EarlyInputTest : public ::testing::Test {
 protected:
  void StartViewer() {
    viewer_ = std::make_unique<ChildProcess>(std::vector<std::string>{ViewerPath()},
                                             std::vector<std::string>{},
                                             std::vector<std::string>{"QT_QPA_PLATFORM=xcb"});
  }
  ChildProcess& Viewer() { return *viewer_; }

  ::testing::AssertionResult EndsWithStatus0() {
    const auto status = viewer_->WaitForExit(kExitTimeout);
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the program " << (status ? DescribeWaitStatus(*status) : "still runs after the Esc")
           << "; stderr:\n"
           << viewer_->Stderr();
  }

  XSession x_;

 private:
  std::unique_ptr<ChildProcess> viewer_;
};

TEST_F(EarlyInputTest, WithoutWindowManagerTheWindowTakesTheFocusItself) {
  StartViewer();
  const auto window = WaitForTopLevelWindow(Viewer().Pid(), kStartTimeout);
  ASSERT_TRUE(window) << "no window of the program appeared; stderr:\n" << Viewer().Stderr();
  ASSERT_TRUE(x_.WaitForInputFocus(*window, kStartTimeout)) << "the window never got the focus";
  x_.TypeKey("Escape");
  EXPECT_TRUE(EndsWithStatus0());
}

// The program waits for its window to be shown before it raises Activate,
// and sets aside the input that comes meanwhile; Esc must come out of there
// even when nothing else follows it.
TEST_F(EarlyInputTest, KeyTypedWhileTheWindowIsBeingShownIsHandled) {
  StandInWindowManager manager;
  StartViewer();
  const auto window = manager.WaitForMapRequest(Viewer().Pid(), kStartTimeout);
  ASSERT_TRUE(window) << "the program never asked to show a window; stderr:\n" << Viewer().Stderr();

  // Stopped, it reads the window's appearance, its focus and the key all at
  // once when it goes on: still inside its wait.
  ASSERT_EQ(kill(Viewer().Pid(), SIGSTOP), 0);
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  const auto stopped = [&] {
    const auto program = StateOf(Viewer().Pid());
    return program && program->stopped;
  };
  while (!stopped() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(1));
  ASSERT_TRUE(stopped());
  manager.ShowAndFocus(*window);
  x_.TypeKey("Escape");
  ASSERT_EQ(kill(Viewer().Pid(), SIGCONT), 0);

  EXPECT_TRUE(EndsWithStatus0());
}

}  // namespace
}  // namespace wintest
