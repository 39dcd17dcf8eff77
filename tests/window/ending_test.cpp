// Asked to end from outside (the desktop's close request, SIGTERM, SIGINT),
// the program ends promptly even while it counts at the start-up pace, the
// longest pause there is, and leaves nothing behind on the X server.
#include <signal.h>
#include <sys/wait.h>

#include <ostream>
#include <thread>

#include "viewer_fixture.h"

namespace wintest {
namespace {

using Clock = std::chrono::steady_clock;

// The bound the program must meet, in processor time it uses from the
// request on: it counts on only to the end of the tick it is in (about
// 40 ms at the start-up pace). Processor time, not the clock's: a loaded
// machine may leave the program waiting for a processor much longer.
constexpr milliseconds kPromptly{1000};

struct EndingCase {
  const char* name;
  int signal;  // 0: the close request, which the program answers itself
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class EndingTest : public ViewerTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndingTest, EndsPromptlyAndLeavesNothingBehind) {
  const EndingCase& c = GetParam();
  // The pointer stays parked off the window, so no move shortens the
  // start-up pace.
  ASSERT_TRUE(WaitForPlayback()) << "the frames do not change";

  const auto before = StateOf(Viewer().Pid());
  ASSERT_TRUE(before);
  const auto asked = Clock::now();
  if (c.signal == 0) {
    X().SendCloseRequest(Window());
  } else {
    ASSERT_EQ(kill(Viewer().Pid(), c.signal), 0);
  }
  const auto ran = ProcessorTimeAtEnd(kExitTimeout);
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - asked);
  ASSERT_TRUE(ran) << "the program still runs " << kExitTimeout.count() << " ms later";
  EXPECT_LE(*ran - before->processorTime, kPromptly);
  RecordProperty("milliseconds", static_cast<int>(took.count()));
  RecordProperty("processor_milliseconds",
                 static_cast<int>((*ran - before->processorTime).count()));
  const auto status = Viewer().WaitForExit(kExitTimeout);
  ASSERT_TRUE(status);

  if (c.signal == 0) {
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeWaitStatus(*status);
  } else {
    // No handler of its own: the signal's default action ends it at once,
    // with no core dump.
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal && !WCOREDUMP(*status))
        << DescribeWaitStatus(*status);
  }

  // The X server drops the window with the program's connection.
  const auto deadline = Clock::now() + kExitTimeout;
  while (X().IsOnScreen(Window()) && Clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(10));
  EXPECT_FALSE(X().IsOnScreen(Window())) << "the window outlives the program";
}

INSTANTIATE_TEST_SUITE_P(Requests, EndingTest,
                         ::testing::Values(EndingCase{"CloseRequest", 0},
                                           EndingCase{"Sigterm", SIGTERM},
                                           EndingCase{"Sigint", SIGINT}),
                         [](const ::testing::TestParamInfo<EndingCase>& test) {
                           return test.param.name;
                         });

}  // namespace
}  // namespace wintest
