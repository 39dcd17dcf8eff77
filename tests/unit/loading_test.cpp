#include <string>

#include "viewer_fixture.h"

namespace viewer::testing {
namespace {

using Kind = forms::fake::Call::Kind;

// Store slot 0, show it, then store and pass for every further slot.
TEST_F(ViewerTest, LoadingStoresShowsAndPassesInOrder) {
  runtime.StopAfterPass(kLoadingPasses);
  EXPECT_EQ(runtime.Run().kind, FakeRuntime::Outcome::Kind::Stopped);

  const auto& calls = runtime.calls();
  ASSERT_EQ(calls.size(), 24u + 1u + 23u);
  EXPECT_EQ(calls[0].kind, Kind::Holder);
  EXPECT_EQ(calls[0].holder, "Image1");
  EXPECT_EQ(calls[1].kind, Kind::Show);
  EXPECT_EQ(calls[1].picture, runtime.Holder(1).get());
  for (int slot = 1; slot < kFrameCount; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const auto& store = calls[static_cast<std::size_t>(2 * slot)];
    const auto& pass = calls[static_cast<std::size_t>(2 * slot + 1)];
    EXPECT_EQ(store.kind, Kind::Holder);
    EXPECT_EQ(store.holder, "Image" + std::to_string(slot + 1));
    EXPECT_EQ(pass.kind, Kind::Pass);
    EXPECT_EQ(pass.pass, slot);
  }
}

TEST_F(ViewerTest, EverySlotSharesItsHoldersPicture) {
  form.LoadFrames();
  for (int slot = 0; slot < kFrameCount; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const auto& picture = form.Frames()[static_cast<std::size_t>(slot)];
    EXPECT_EQ(picture.get(), runtime.Holder(slot + 1).get());
    EXPECT_EQ(FakeRuntime::FrameOf(picture.get()), slot);
  }
}

TEST_F(ViewerTest, InputDuringLoadingLeavesTableAndSurfaceAlone) {
  for (int pass = 1; pass <= kLoadingPasses; ++pass) {
    runtime.Queue(pass, KeyOf("-+/*. ,x"[pass % 8]));
    runtime.Queue(pass, Move{3.0F, static_cast<float>(pass)});
    if (pass % 5 == 0) runtime.Queue(pass, Click{});
  }
  runtime.StopAfterPass(kLoadingPasses);
  runtime.Run();

  EXPECT_EQ(runtime.ShownFrames(), std::vector<int>{0});
  for (int slot = 0; slot < kFrameCount; ++slot) {
    EXPECT_EQ(form.Frames()[static_cast<std::size_t>(slot)].get(), runtime.Holder(slot + 1).get());
  }
}

struct EndDuringLoading {
  const char* name;
  forms::fake::InputEvent input;
};

class EndDuringLoadingTest : public ViewerTest,
                             public ::testing::WithParamInterface<EndDuringLoading> {};

TEST_P(EndDuringLoadingTest, EndsInsideThePassWithOnlyFrameZeroShown) {
  constexpr int kPass = 5;
  runtime.Queue(kPass, GetParam().input);
  runtime.Queue(kPass, KeyOf('+'));  // never handled

  EXPECT_EQ(runtime.Run().kind, FakeRuntime::Outcome::Kind::Ended);
  EXPECT_EQ(runtime.passes(), kPass);
  EXPECT_EQ(runtime.ShownFrames(), std::vector<int>{0});
  EXPECT_EQ(form.n, kStand);
  EXPECT_EQ(form.Frames()[kPass + 1], nullptr);
  const auto& calls = runtime.calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2].kind, Kind::WindowMethod);
  EXPECT_EQ(calls.back().kind, Kind::End);
}

INSTANTIATE_TEST_SUITE_P(Quit, EndDuringLoadingTest,
                         ::testing::Values(EndDuringLoading{"Esc", kEscKey},
                                           EndDuringLoading{"DoubleClick", DblClick{}}),
                         ParamName{});

TEST_F(ViewerTest, FailedFirstDisplayIsReported) {
  runtime.FailShowPicture(true);
  const auto outcome = runtime.Run();
  EXPECT_EQ(outcome.kind, FakeRuntime::Outcome::Kind::Failed);
  EXPECT_EQ(outcome.fault, forms::RuntimeFault::ShowPictureFailed);
  EXPECT_EQ(runtime.passes(), 0);
}

}  // namespace
}  // namespace viewer::testing
