// A click switches to manual mode, where each pointer move steps the
// standing animation one frame (down forward, up back); the next click
// brings back what the animation did before the first.
#include <algorithm>
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace wintest {
namespace {

struct ManualCase {
  const char* name;
  const char* keyBefore;  // keysym typed before the first click, or null
  int runAfter;           // how the animation goes once manual mode is left: +1, -1 or 0 (stands)
};

void PrintTo(const ManualCase& c, std::ostream* out) { *out << c.name; }

class ManualModeTest : public ViewerTest, public ::testing::WithParamInterface<ManualCase> {};

struct Move {
  int x;
  int y;
  int delta;  // frames the standing animation moves
};

constexpr int kClickX = 500;
constexpr int kClickY = 260;

TEST_P(ManualModeTest, MovesStepTheFrameAndTheSecondClickRestores) {
  const ManualCase& c = GetParam();
  ASSERT_TRUE(WaitForPlayback()) << "the frames do not change";
  if (c.keyBefore != nullptr) {
    X().TypeKey(c.keyBefore);
    if (c.runAfter == 0) {
      ASSERT_TRUE(WaitForStanding()) << "does not stand after " << c.keyBefore;
    } else {
      ASSERT_TRUE(TurnsTo(c.runAfter, 3));
    }
  }

  // The pointer's arrival is a move in run mode: it only sets the pace.
  X().MovePointer(Window(), kClickX, kClickY);
  X().Click();
  // A loaded machine may hold the click back (in the window manager) or
  // take the program a while to handle it: each step below starts once
  // the program has taken what came before.
  ASSERT_TRUE(X().PointerFree(kAnswerTimeout)) << "the click is held";

  // Whatever the animation did, the first move in manual mode stops it.
  X().MovePointer(Window(), kClickX, kClickY + 40);
  ASSERT_TRUE(X().AnswersPing(Window(), kAnswerTimeout)) << "the program does not answer";
  auto standing = WaitForStanding(milliseconds(1000), kStartTimeout);
  ASSERT_TRUE(standing) << "does not stand after the first move in manual mode";
  int frame = *standing;

  const std::vector<Move> moves = {
      {kClickX, kClickY + 80, +1},        // down
      {kClickX, kClickY + 60, -1},        // up
      {kClickX, kClickY + 20, -1},        // up
      {kClickX + 200, kClickY + 20, +1},  // sideways: the height kept counts as down
      {kClickX + 200, kClickY + 140, +1},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE("move to (" + std::to_string(move.x) + ", " + std::to_string(move.y) +
                 ") from frame " + std::to_string(frame));
    X().MovePointer(Window(), move.x, move.y);
    ASSERT_TRUE(X().AnswersPing(Window(), kAnswerTimeout)) << "the program does not answer";
    const int expected = (frame + move.delta + kFrameCount) % kFrameCount;
    EXPECT_EQ(WaitForChangeFrom(frame), expected);
    ASSERT_EQ(WaitForStanding(milliseconds(500)), expected);
    frame = expected;
  }

  X().Click();
  ASSERT_TRUE(X().PointerFree(kAnswerTimeout)) << "the click is held";
  ASSERT_TRUE(X().AnswersPing(Window(), kAnswerTimeout)) << "the program does not answer";
  if (c.runAfter == 0) {
    EXPECT_EQ(WaitForStanding(), frame);
  } else {
    // The pace is fast from here on (the last move set 20000): a read may
    // miss many frames, and now and then the gap between two reads looks
    // like a step the other way. Three changes in four must go the way
    // restored.
    const FrameTrace trace =
        Trace([](const FrameTrace& t) { return t.frames.size() > 16; }, kFrameTimeout);
    EXPECT_EQ(trace.unidentified, 0) << trace;
    const std::vector<int> steps = trace.Steps();
    ASSERT_GE(steps.size(), 16U) << trace;
    const auto restoredWay = std::count_if(steps.begin(), steps.end(), [&](int step) {
      return c.runAfter > 0 ? step <= kMaxObservedStep : step >= kFrameCount - kMaxObservedStep;
    });
    EXPECT_GE(4 * static_cast<std::size_t>(restoredWay), 3 * steps.size()) << trace;
  }
}

INSTANTIATE_TEST_SUITE_P(States, ManualModeTest,
                         ::testing::Values(ManualCase{"FromTheStartupRun", nullptr, +1},
                                           ManualCase{"FromTheBackwardRun", "minus", -1},
                                           ManualCase{"FromStanding", "slash", 0}),
                         [](const ::testing::TestParamInfo<ManualCase>& test) {
                           return test.param.name;
                         });

}  // namespace
}  // namespace wintest
