#include <random>
#include <string>

#include "viewer_fixture.h"

namespace viewer::testing {
namespace {

constexpr int Wrap(int frame) { return ((frame % kFrameCount) + kFrameCount) % kFrameCount; }

// What one tick does: the state the previous tick left, what it finds in n
// (kAsLeft: n as that tick left it), the frame change it shows and the state
// it reaches.
constexpr std::int16_t kAsLeft = 0;
struct EffectCase {
  const char* name;
  PlaybackState found;
  std::int16_t command;
  int change;
  PlaybackState reached;
  int rate;  // frames per tick afterwards
};

const EffectCase kEffects[] = {
    {"StartupAsLeft", kStartupRun, kAsLeft, +1, kStartupRun, +1},
    {"StartupBack", kStartupRun, kRunBackward, -2, kBackwardRun, -1},
    {"StartupForward", kStartupRun, kRunForward, +2, kForwardRun, +1},
    {"StartupStopBack", kStartupRun, kStopStepBack, -1, kStanding, 0},
    {"StartupStopForward", kStartupRun, kStopStepForward, +1, kStanding, 0},
    {"ForwardAsLeft", kForwardRun, kAsLeft, +1, kForwardRun, +1},
    {"ForwardBack", kForwardRun, kRunBackward, -2, kBackwardRun, -1},
    {"ForwardForward", kForwardRun, kRunForward, +2, kForwardRun, +1},
    {"ForwardStopBack", kForwardRun, kStopStepBack, 0, kStanding, 0},
    {"ForwardStopForward", kForwardRun, kStopStepForward, 0, kStanding, 0},
    {"BackwardAsLeft", kBackwardRun, kAsLeft, -1, kBackwardRun, -1},
    {"BackwardBack", kBackwardRun, kRunBackward, -2, kBackwardRun, -1},
    {"BackwardForward", kBackwardRun, kRunForward, +2, kForwardRun, +1},
    {"BackwardStopBack", kBackwardRun, kStopStepBack, 0, kStanding, 0},
    {"BackwardStopForward", kBackwardRun, kStopStepForward, 0, kStanding, 0},
    {"StandingAsLeft", kStanding, kAsLeft, 0, kStanding, 0},
    {"StandingBack", kStanding, kRunBackward, -2, kBackwardRun, -1},
    {"StandingForward", kStanding, kRunForward, +2, kForwardRun, +1},
    {"StandingStopBack", kStanding, kStopStepBack, -1, kStanding, 0},
    {"StandingStopForward", kStanding, kStopStepForward, +1, kStanding, 0},
};

class EffectTableTest : public ViewerTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectTableTest, TickAppliesCommandThenRunsAtTheReachedRate) {
  const EffectCase& c = GetParam();
  // From a frame well inside the cycle and from both ends of it.
  for (const int from : {7, 0, 23}) {
    SCOPED_TRACE("from frame " + std::to_string(from));
    Load();
    SetState(c.found);
    if (c.command != kAsLeft) form.n = c.command;
    form.l = static_cast<std::int16_t>(from);

    EXPECT_EQ(TickAndShow(), Wrap(from + c.change));
    EXPECT_EQ(State(), c.reached);
    EXPECT_EQ(TickAndShow(), Wrap(from + c.change + c.rate));
    EXPECT_EQ(State(), c.reached);
  }
}

INSTANTIATE_TEST_SUITE_P(AllStatesAllCommands, EffectTableTest, ::testing::ValuesIn(kEffects),
                         ParamName{});

TEST_F(ViewerTest, FirstTickShowsFrameOneAndTheTwentyFourthFrameZero) {
  // A run-mode move at the surface's left edge makes the count a single
  // iteration; it sends no command.
  runtime.Queue(PassAfterTick(1), Move{0.0F, 12.0F});
  EXPECT_EQ(RunTicks(24).kind, FakeRuntime::Outcome::Kind::Stopped);
  std::vector<int> expected;
  for (int tick = 1; tick <= 24; ++tick) expected.push_back(tick % 24);
  EXPECT_EQ(TickFrames(), expected);
}

// A command applied on the first tick, from a given frame, and the frames the
// following ticks show.
struct SequenceCase {
  const char* name;
  int from;
  PlaybackState state;
  std::int16_t command;
  std::vector<int> frames;
};

class SequenceTest : public ViewerTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SequenceTest, ShowsTheseFrames) {
  const SequenceCase& c = GetParam();
  Load();
  SetState(c.state);
  form.l = static_cast<std::int16_t>(c.from);
  form.n = c.command;
  std::vector<int> shown;
  for (std::size_t i = 0; i < c.frames.size(); ++i) shown.push_back(TickAndShow());
  EXPECT_EQ(shown, c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SequenceTest,
    ::testing::Values(
        SequenceCase{"BackFromOne", 1, kStartupRun, kRunBackward, {23, 22, 21, 20}},
        SequenceCase{"BackFromZero", 0, kForwardRun, kRunBackward, {22, 21, 20}},
        SequenceCase{"ForwardFromTwentyThree", 23, kStartupRun, kRunForward, {1, 2, 3}},
        SequenceCase{"ForwardFromTwentyTwo", 22, kBackwardRun, kRunForward, {0, 1, 2}},
        SequenceCase{"StandingStaysPut", 9, kStanding, kStand, {9, 9, 9}},
        SequenceCase{"StepBackThenStand", 9, kStanding, kStopStepBack, {8, 8, 8}},
        SequenceCase{"StepForwardThenStand", 0, kStanding, kStopStepForward, {1, 1}}),
    ParamName{});

// A key repeating faster than the ticks: its command lands before every tick.
struct RepeatCase {
  const char* name;
  PlaybackState state;
  char key;
  int perTick;
};

class RepeatedCommandTest : public ViewerTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatedCommandTest, AppliesOnEveryTick) {
  const RepeatCase& c = GetParam();
  Load();
  SetState(c.state);
  form.l = 12;
  int expected = 12;
  for (int tick = 0; tick < 5; ++tick) {
    form.Picture1_KeyPress(KeyOf(c.key).code);
    expected = Wrap(expected + c.perTick);
    EXPECT_EQ(TickAndShow(), expected) << "tick " << tick;
  }
}

INSTANTIATE_TEST_SUITE_P(HeldKeys, RepeatedCommandTest,
                         ::testing::Values(RepeatCase{"Back", kForwardRun, '-', -2},
                                           RepeatCase{"Forward", kBackwardRun, '+', +2},
                                           RepeatCase{"StepBack", kStanding, '/', -1},
                                           RepeatCase{"StepForward", kStanding, '.', +1}),
                         ParamName{});

TEST_F(ViewerTest, LastCommandOfAPassWins) {
  Load();
  SetState(kForwardRun);
  form.l = 4;
  runtime.Queue(kLoadingPasses + 1, KeyOf('-'));
  runtime.Queue(kLoadingPasses + 1, KeyOf(' '));  // a stop in the forward run
  form.Tick();                                    // its pass handles both keys
  EXPECT_EQ(ShownNow(), 5);
  EXPECT_EQ(TickAndShow(), 5);
  EXPECT_EQ(State(), kStanding);
}

TEST_F(ViewerTest, InputDuringLoadingWithoutAClickLeavesTheStartupRun) {
  for (int pass = 1; pass <= kLoadingPasses; ++pass) {
    runtime.Queue(pass, KeyOf(pass % 2 == 0 ? '-' : '/'));
    runtime.Queue(pass, Move{5.0F, 5.0F});
  }
  runtime.StopAfterPass(PassAfterTick(1));
  runtime.Run();
  EXPECT_EQ(form.k, 1000000.0);
  EXPECT_EQ(State(), kStartupRun);
  EXPECT_EQ(TickFrames(), std::vector<int>{1});
}

TEST_F(ViewerTest, BadFrameIndexIsReportedAndNothingShown) {
  Load();
  SetState(kStanding);
  form.l = 24;
  const std::size_t shown = runtime.ShownFrames().size();
  try {
    form.Tick();
    FAIL() << "the tick went on with index 24";
  } catch (const forms::fake::ProgramEnded& ended) {
    EXPECT_EQ(ended.fault, forms::RuntimeFault::IndexOutOfRange);
  }
  EXPECT_EQ(runtime.ShownFrames().size(), shown);
}

// Whatever arrives, the index stays in range and the state stays one of the
// four playback states between ticks.
TEST_F(ViewerTest, RandomInputNeverTakesTheIndexOutOfRange) {
  std::mt19937 random(20261214);
  const char keys[] = "-+,/*. x\r9";
  Load();
  for (int tick = 0; tick < 5000; ++tick) {
    const int events = std::uniform_int_distribution<int>(0, 3)(random);
    for (int e = 0; e < events; ++e) {
      switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
          form.Picture1_KeyPress(KeyOf(keys[random() % (sizeof keys - 1)]).code);
          break;
        case 1:
          form.Picture1_Click();
          break;
        default: {
          std::uniform_real_distribution<float> x(-2.0F, 15.0F), y(-2.0F, 30.0F);
          form.Picture1_MouseMove(0, 0, x(random), y(random));
          form.k = 0;
        }
      }
    }
    const int frame = TickAndShow();
    ASSERT_GE(frame, 0);
    ASSERT_LT(frame, kFrameCount);
    ASSERT_EQ(frame, form.l);
    const PlaybackState state = State();
    ASSERT_TRUE(state == kStartupRun || state == kForwardRun || state == kBackwardRun ||
                state == kStanding)
        << "tick " << tick;
  }
}

}  // namespace
}  // namespace viewer::testing
