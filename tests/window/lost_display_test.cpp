// The X server going away under the program: it must end by itself, soon,
// saying why and with status 1, and never count on with no window.
//
// Each case kills the server it runs on, so each runs alone under a server
// of its own (see CMakeLists.txt).
#include <signal.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>

#include "viewer_fixture.h"

namespace wintest {
namespace {

using Clock = std::chrono::steady_clock;

// The bound the program must meet, in processor time it uses once the
// server has gone: it notices within one tick (40 ms at the start-up pace).
// Processor time, not the clock's: a loaded machine may leave the program
// waiting for a processor much longer.
constexpr milliseconds kSoon{2000};

struct LostCase {
  const char* name;
  bool zeroPause;  // pointer on the inner area's top-left pixel: no count at all
};

void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

class LostDisplayTest : public ViewerTest, public ::testing::WithParamInterface<LostCase> {};

bool MentionsConnection(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text.find("connection") != std::string::npos;
}

TEST_P(LostDisplayTest, EndsSoonWithALineAndAFailingStatus) {
  const char* server = std::getenv("XSERVER_PID");
  ASSERT_TRUE(server != nullptr && std::atoi(server) > 0)
      << "XSERVER_PID is not set: run this test under with-xserver, which owns the server it kills";
  ASSERT_TRUE(WaitForPlayback()) << "the frames do not change";
  if (GetParam().zeroPause) {
    // The program then spends its time showing frames and processing
    // events, not counting. It may go through many frames between two
    // reads, so the reads cannot tell which way it goes.
    X().MovePointer(Window(), 2, 2);
    const FrameTrace after =
        Trace([](const FrameTrace& t) { return t.frames.size() > 5; }, kFrameTimeout);
    ASSERT_EQ(after.unidentified, 0) << after;
    ASSERT_GT(after.frames.size(), 5U) << after;
  }
  const std::size_t before = Viewer().Stderr().size();
  DisconnectFromX();

  const auto running = StateOf(Viewer().Pid());
  ASSERT_TRUE(running);
  const auto killed = Clock::now();
  ASSERT_EQ(kill(static_cast<pid_t>(std::atoi(server)), SIGKILL), 0);
  const auto ran = ProcessorTimeAtEnd(kExitTimeout);
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - killed);
  ASSERT_TRUE(ran) << "the program still runs " << kExitTimeout.count()
                   << " ms after its display went";
  EXPECT_LE(*ran - running->processorTime, kSoon);
  RecordProperty("milliseconds", static_cast<int>(took.count()));
  RecordProperty("processor_milliseconds",
                 static_cast<int>((*ran - running->processorTime).count()));
  const auto status = Viewer().WaitForExit(kExitTimeout);
  ASSERT_TRUE(status);

  // Exited by itself with the status of a failure: not killed by a signal
  // (SIGPIPE, SIGSEGV, SIGABRT), so no core dump either.
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << DescribeWaitStatus(*status);
  const std::string said = Viewer().Stderr().substr(before);
  EXPECT_TRUE(said.find('\n') != std::string::npos && MentionsConnection(said))
      << "stderr after the display went:\n"
      << said;
}

INSTANTIATE_TEST_SUITE_P(Moments, LostDisplayTest,
                         ::testing::Values(LostCase{"WhileCounting", false},
                                           LostCase{"AtZeroPause", true}),
                         [](const ::testing::TestParamInfo<LostCase>& test) {
                           return test.param.name;
                         });

}  // namespace
}  // namespace wintest
