#include <string>

#include "viewer_fixture.h"

namespace viewer::testing {
namespace {

TEST_F(ViewerTest, FirstClickSavesAndEntersManualModeSecondRestores) {
  SetState({kRunBackward, 1, 0});  // a pending command beside the backward run's flags
  form.k = 77;
  form.yyy = 3.0F;
  form.l = 9;

  form.Picture1_Click();
  EXPECT_EQ(form.nm, 1);
  EXPECT_EQ((PlaybackState{form.n1, form.m1, form.mm1}), (PlaybackState{kRunBackward, 1, 0}));
  EXPECT_EQ(State(), (PlaybackState{kRunBackward, 1, 0}));

  // Whatever manual mode makes of the state, leaving it puts the copy back.
  SetState(kForwardRun);
  form.Picture1_KeyPress(KeyOf('/').code);
  form.Picture1_MouseMove(0, 0, 1.0F, 20.0F);
  form.Picture1_Click();
  EXPECT_EQ(form.nm, 0);
  EXPECT_EQ(State(), (PlaybackState{kRunBackward, 1, 0}));
  EXPECT_EQ((PlaybackState{form.n1, form.m1, form.mm1}), (PlaybackState{kRunBackward, 1, 0}));
  EXPECT_EQ(form.k, 20000.0);  // the pace is not part of the copy
  EXPECT_EQ(form.yyy, 20.0F);
  EXPECT_EQ(form.l, 9);
  EXPECT_TRUE(runtime.calls().empty());
}

// Playback state before the entering click, and the frames the ticks show
// after the leaving click, from frame 10 where manual stepping left it.
struct ReturnCase {
  const char* name;
  PlaybackState before;
  std::vector<int> after;
};

class ManualRoundTripTest : public ViewerTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ManualRoundTripTest, PlaybackStateComesBack) {
  const ReturnCase& c = GetParam();
  Load();
  SetState(c.before);
  form.Picture1_Click();
  form.l = 9;
  form.Picture1_MouseMove(0, 0, 2.0F, 4.0F);  // a manual step forward
  form.k = 0;
  EXPECT_EQ(TickAndShow(), c.before == kForwardRun || c.before == kBackwardRun ? 9 : 10);
  form.l = 10;
  form.Picture1_Click();
  EXPECT_EQ(State(), c.before);
  std::vector<int> shown;
  for (std::size_t i = 0; i < c.after.size(); ++i) shown.push_back(TickAndShow());
  EXPECT_EQ(shown, c.after);
}

INSTANTIATE_TEST_SUITE_P(States, ManualRoundTripTest,
                         ::testing::Values(ReturnCase{"StartupRun", kStartupRun, {11, 12, 13}},
                                           ReturnCase{"ForwardRun", kForwardRun, {11, 12}},
                                           ReturnCase{"BackwardRun", kBackwardRun, {9, 8}},
                                           ReturnCase{"Standing", kStanding, {10, 10}}),
                         ParamName{});

// A start-up run comes back as a start-up run: its first stop still steps.
TEST_F(ViewerTest, StartupRunComesBackAsStartupRun) {
  Load();
  SetState(kStartupRun);
  form.Picture1_Click();
  form.Picture1_Click();
  form.l = 5;
  form.Picture1_KeyPress(KeyOf('/').code);
  EXPECT_EQ(TickAndShow(), 4);
}

TEST_F(ViewerTest, ClickDuringLoadingStartsPlaybackInManualMode) {
  runtime.Queue(4, Click{});
  runtime.Queue(PassAfterTick(2), Move{1.0F, 1.0F});  // a manual step: forward, then stand
  runtime.Queue(PassAfterTick(4), Click{});           // restores three zeros: standing
  EXPECT_EQ(RunTicks(7).kind, FakeRuntime::Outcome::Kind::Stopped);
  EXPECT_EQ(TickFrames(), (std::vector<int>{1, 2, 3, 3, 3, 3, 3}));
  EXPECT_EQ(form.nm, 0);
  EXPECT_EQ(State(), kStanding);
}

TEST_F(ViewerTest, TwoClicksDuringLoadingLeaveRunMode) {
  runtime.Queue(3, Click{});
  runtime.Queue(9, Click{});
  runtime.Queue(PassAfterTick(1), Move{0.0F, 4.0F});  // run mode: sets the pace only
  EXPECT_EQ(RunTicks(3).kind, FakeRuntime::Outcome::Kind::Stopped);
  EXPECT_EQ(form.nm, 0);
  EXPECT_EQ(form.k, 0.0);
  EXPECT_EQ(TickFrames(), (std::vector<int>{1, 2, 3}));
}

// "+" and an entering click in one pass: the command is saved with the state
// and applied when manual mode is left.
TEST_F(ViewerTest, CommandPendingAtTheEnteringClickIsAppliedOnLeaving) {
  runtime.Queue(PassAfterTick(1), KeyOf('+'));
  runtime.Queue(PassAfterTick(1), Click{});
  runtime.Queue(PassAfterTick(2), Click{});
  runtime.Queue(PassAfterTick(2), Move{0.0F, 0.0F});  // pace only, back in run mode
  EXPECT_EQ(RunTicks(5).kind, FakeRuntime::Outcome::Kind::Stopped);
  // Tick 2 applies "+" already (it is still in n); leaving restores it, so
  // tick 3 applies it again.
  EXPECT_EQ(TickFrames(), (std::vector<int>{1, 3, 5, 6, 7}));
  EXPECT_EQ(State(), kForwardRun);
}

TEST_F(ViewerTest, DoubleClickEndsInEitherMode) {
  for (const std::int16_t mode : {std::int16_t{0}, std::int16_t{1}}) {
    FakeRuntime fresh;
    Form1 target(fresh);
    fresh.Attach(target);
    target.nm = mode;
    fresh.Queue(1, DblClick{});
    EXPECT_EQ(fresh.Run().kind, FakeRuntime::Outcome::Kind::Ended) << "mode " << mode;
    EXPECT_EQ(target.nm, 1 - mode);  // its first press was a click
    EXPECT_EQ(fresh.calls().back().kind, forms::fake::Call::Kind::End);
  }
}

}  // namespace
}  // namespace viewer::testing
