#include <cmath>
#include <limits>

#include "viewer/pacing.h"
#include "viewer_fixture.h"

namespace viewer::testing {
namespace {

struct CountCase {
  double k;
  std::int64_t iterations;
};

class BusyCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(BusyCountTest, CountsFromZeroWhileNotPastTheEnd) {
  EXPECT_EQ(BusyCount(GetParam().k), GetParam().iterations) << "k = " << GetParam().k;
}

INSTANTIATE_TEST_SUITE_P(Paces, BusyCountTest,
                         ::testing::Values(CountCase{1000000, 1000001}, CountCase{20000, 20001},
                                           CountCase{0, 1}, CountCase{0.4, 1}, CountCase{2.7, 3},
                                           CountCase{4441.58642578125, 4442}, CountCase{-0.5, 0},
                                           CountCase{-3, 0},
                                           CountCase{std::numeric_limits<double>::quiet_NaN(), 0}));

TEST_F(ViewerTest, DelayCountsOnceThenMakesExactlyOnePass) {
  for (const double pace : {20000.0, 2.7, -1.0}) {
    const std::uint64_t before = form.IterationsCounted();
    const int passes = runtime.passes();
    form.k = pace;
    form.Delay();
    EXPECT_EQ(form.IterationsCounted() - before, static_cast<std::uint64_t>(BusyCount(pace)))
        << "k = " << pace;
    EXPECT_EQ(runtime.passes(), passes + 1) << "k = " << pace;
  }
}

// A pace set in a tick's pass governs the next tick's count, not the one done.
TEST_F(ViewerTest, PaceSetInAPassAppliesFromTheNextTick) {
  Load();
  form.k = 5;
  runtime.Queue(kLoadingPasses + 1, Move{1.0F, 2.0F});  // k = 20
  form.Tick();
  EXPECT_EQ(form.IterationsCounted(), 6u);
  EXPECT_EQ(form.k, 20.0);
  form.Tick();
  EXPECT_EQ(form.IterationsCounted(), 6u + 21u);
}

}  // namespace
}  // namespace viewer::testing
