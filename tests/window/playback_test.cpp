// Left alone, the program plays the cycle forward, frame after frame, and
// goes on from frame 23 to frame 0 without end.
#include <numeric>

#include "viewer_fixture.h"

namespace wintest {
namespace {

using PlaybackTest = ViewerTest;

int Advance(const FrameTrace& trace) {
  const std::vector<int> steps = trace.Steps();
  return std::accumulate(steps.begin(), steps.end(), 0);
}

TEST_F(PlaybackTest, WithoutInputShowsExactFramesAdvancingForward) {
  ASSERT_TRUE(WaitForPlayback()) << "the frames do not change";
  constexpr int cycles = 2;
  const FrameTrace trace = Trace(
      [](const FrameTrace& t) { return Advance(t) >= cycles * kFrameCount; }, milliseconds(30000));
  EXPECT_TRUE(RunsInDirection(trace, +1, 1));
  EXPECT_GE(Advance(trace), cycles * kFrameCount) << trace;
}

}  // namespace
}  // namespace wintest
