#include <cmath>
#include <limits>
#include <string>

#include "viewer_fixture.h"

namespace viewer::testing {
namespace {

struct PaceCase {
  const char* name;
  float x;
  float y;
  double k;
};

class RunModePaceTest : public ViewerTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(RunModePaceTest, SetsKToTheSingleRoundedProduct) {
  const PaceCase& c = GetParam();
  form.n = kKeepRunning;
  form.yyy = 7.5F;
  for (const std::int16_t button :
       {std::int16_t{0}, std::int16_t{1}}) {  // buttons and modifiers are never read
    for (const std::int16_t shift : {std::int16_t{0}, std::int16_t{2}}) {
      form.k = 1000000;
      form.Picture1_MouseMove(button, shift, c.x, c.y);
      EXPECT_EQ(form.k, c.k) << "button " << button << " shift " << shift;
    }
  }
  EXPECT_EQ(form.n, kKeepRunning);
  EXPECT_EQ(form.yyy, 7.5F);
  EXPECT_TRUE(runtime.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Products, RunModePaceTest,
    ::testing::Values(PaceCase{"LeftEdge", 0.0F, 17.0F, 0.0}, PaceCase{"TopEdge", 9.0F, 0.0F, 0.0},
                      // Rounding X * 10 to single first would give 0.99999994.
                      PaceCase{"OneRoundingOnly", 0.01F, 10.0F, 1.0},
                      PaceCase{"FarCorner", 14.882802F, 29.84375F, 4441.58642578125},
                      PaceCase{"LeftOfSurface", -1.5F, 2.0F, -30.0},
                      PaceCase{"AboveSurface", 2.0F, -0.25F, -5.0},
                      PaceCase{"BothNegative", -1.0F, -2.0F, 20.0}),
    ParamName{});

class RunModeFaultTest : public ViewerTest,
                         public ::testing::WithParamInterface<std::pair<float, float>> {};

TEST_P(RunModeFaultTest, NonFiniteProductIsReportedAndKKept) {
  form.k = 123;
  try {
    form.Picture1_MouseMove(0, 0, GetParam().first, GetParam().second);
    FAIL() << "the handler went on";
  } catch (const forms::fake::ProgramEnded& ended) {
    EXPECT_EQ(ended.fault, forms::RuntimeFault::FloatingPoint);
  }
  EXPECT_EQ(form.k, 123.0);
}

constexpr float kInf = std::numeric_limits<float>::infinity();
INSTANTIATE_TEST_SUITE_P(Faults, RunModeFaultTest,
                         ::testing::Values(std::pair{1e38F, 1.0F},   // overflows single precision
                                           std::pair{-1e38F, 1.0F},  // on either side
                                           std::pair{kInf, 1.0F}, std::pair{2.0F, -kInf},
                                           // Rounds up past the largest single.
                                           std::pair{std::numeric_limits<float>::max(),
                                                     std::nextafter(0.1F, 1.0F)},
                                           std::pair{kInf, 0.0F},  // invalid: inf * 0
                                           std::pair{std::nanf(""), 1.0F}));

// Past the largest single by less than half its last unit: rounds down to it.
TEST_F(ViewerTest, ProductThatRoundsToTheLargestSingleIsKept) {
  form.Picture1_MouseMove(0, 0, std::numeric_limits<float>::max(), 0.1F);
  EXPECT_EQ(form.k, static_cast<double>(std::numeric_limits<float>::max()));
}

struct ManualMove {
  float x;
  float y;
};
struct ManualCase {
  const char* name;
  float yyyBefore;
  std::vector<ManualMove> moves;  // all within one pass
  std::int16_t n;
};

class ManualModeTest : public ViewerTest, public ::testing::WithParamInterface<ManualCase> {};

TEST_P(ManualModeTest, SetsSlowPaceAndAStepCommand) {
  const ManualCase& c = GetParam();
  form.nm = 1;
  form.k = 4.5;
  form.yyy = c.yyyBefore;
  for (const ManualMove& move : c.moves) form.Picture1_MouseMove(0, 0, move.x, move.y);
  EXPECT_EQ(form.k, 20000.0);
  EXPECT_EQ(form.n, c.n);
  EXPECT_EQ(form.yyy, c.moves.back().y);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ManualModeTest,
    ::testing::Values(ManualCase{"FirstMoveAtTop", 0.0F, {{3.0F, 0.0F}}, kStopStepForward},
                      ManualCase{"FirstMoveLower", 0.0F, {{3.0F, 11.0F}}, kStopStepForward},
                      ManualCase{"Down", 5.0F, {{3.0F, 5.5F}}, kStopStepForward},
                      ManualCase{"Up", 5.0F, {{3.0F, 4.96875F}}, kStopStepBack},
                      ManualCase{"Sideways", 5.0F, {{9.0F, 5.0F}}, kStopStepForward},
                      ManualCase{"DownThenUp", 5.0F, {{1.0F, 8.0F}, {1.0F, 6.0F}}, kStopStepBack},
                      ManualCase{
                          "UpThenDown", 5.0F, {{1.0F, 2.0F}, {1.0F, 3.0F}}, kStopStepForward}),
    ParamName{});

// A manual-mode move during loading leaves only its Y behind.
TEST_F(ViewerTest, ManualMoveDuringLoadingLeavesOnlyItsY) {
  runtime.Queue(2, Click{});
  runtime.Queue(3, Move{1.0F, 9.0F});
  runtime.Queue(PassAfterTick(1), Move{1.0F, 8.0F});  // up from loading's move
  runtime.StopAfterPass(PassAfterTick(1));
  runtime.Run();
  EXPECT_EQ(form.n, kStopStepBack);
  EXPECT_EQ(form.yyy, 8.0F);
  EXPECT_EQ(TickFrames(), std::vector<int>{1});
}

}  // namespace
}  // namespace viewer::testing
