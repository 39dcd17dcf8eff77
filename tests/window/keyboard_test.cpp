// Typed keys steer the animation: real key events through the X server,
// with the main keys and the keypad alike, and no click before them.
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace wintest {
namespace {

class KeyboardTest : public ViewerTest {
 protected:
  // Playback runs; then "." stops the start-up run one frame on. The frame
  // must then stand, which shows the key arrived without a click.
  int StandingFrame() {
    EXPECT_TRUE(WaitForPlayback()) << "the frames do not change";
    X().TypeKey("period");
    const auto frame = WaitForStanding();
    EXPECT_TRUE(frame) << "the frame does not stand after \".\"";
    return frame.value_or(-1);
  }
};

struct KeyStep {
  const char* keysym;
  int delta;  // frames the standing animation moves
};

TEST_F(KeyboardTest, StandingAnimationStepsOneFramePerKeyAndStands) {
  // Each step must be the next change the window shows after its key: the
  // frame stood until then. Steps alternate in direction, so that an
  // animation that ran on instead of standing would make a change the next
  // key cannot; a key that steers nothing comes right before a step, which
  // then shows that it moved nothing. The last step only checks the one
  // before it.
  const std::vector<KeyStep> script = {
      {"slash", -1},       {"period", +1}, {"a", 0},      {"KP_Divide", -1}, {"asterisk", +1},
      {"Right", 0},        {"slash", -1},  {"space", +1}, {"Return", 0},     {"KP_Divide", -1},
      {"KP_Multiply", +1}, {"slash", -1},
  };
  int frame = StandingFrame();
  ASSERT_GE(frame, 0);
  for (const KeyStep& step : script) {
    SCOPED_TRACE(std::string("key ") + step.keysym + " from frame " + std::to_string(frame));
    X().TypeKey(step.keysym);
    if (step.delta == 0) continue;
    const int expected = (frame + step.delta + kFrameCount) % kFrameCount;
    ASSERT_EQ(WaitForChangeFrom(frame), expected);
    frame = expected;
  }
}

TEST_F(KeyboardTest, DirectionKeysTurnTheRunningAnimation) {
  const std::vector<KeyStep> script = {
      {"minus", -1}, {"plus", +1},        {"KP_Subtract", -1},
      {"comma", +1}, {"KP_Subtract", -1}, {"KP_Add", +1},
  };
  ASSERT_TRUE(WaitForPlayback()) << "the frames do not change";
  for (const KeyStep& step : script) {
    SCOPED_TRACE(std::string("key ") + step.keysym);
    X().TypeKey(step.keysym);
    ASSERT_TRUE(TurnsTo(step.delta));
  }
}

}  // namespace
}  // namespace wintest
