// The window as the desktop sees it: the caption, the fixed size and the
// decorations asked of the window manager, the frames drawn exactly inside
// the surface's sunken border, and both drawn again after another window
// has lain over them, even when it goes as the frame changes.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "viewer_fixture.h"

namespace wintest {
namespace {

// Written out here rather than taken from the program, so that a change to
// the program's caption, or to how it reaches the desktop, shows here.
constexpr std::string_view kCaption =
    "Krosp   H-12 EvenFiring   PerfectlyBalanced (as WankelRotaryEngine)           "
    "Use: SpaceBar + - / * mouse , .      ESC to Quit";
static_assert(kCaption.size() == 126);

using WindowTest = ViewerTest;
using Clock = std::chrono::steady_clock;

inline constexpr Rect kClientArea{0, 0, kClientWidth, kClientHeight};
// The surface's border lies in the two outermost pixels of the client area
// on the left, top and right; the surface reaches past the window's bottom.
inline constexpr int kEdge = kVisibleArea.x;

bool InBorder(int x, int y) { return x < kEdge || y < kEdge || x >= kClientWidth - kEdge; }

// Two reads of the client area agree in the border (`border`) or in the
// inner area; otherwise how much they differ.
::testing::AssertionResult SamePixels(const Pixels& expected, const Pixels& actual, bool border) {
  int differ = 0;
  std::ostringstream first;
  for (int y = 0; y < kClientHeight; ++y) {
    for (int x = 0; x < kClientWidth; ++x) {
      if (InBorder(x, y) != border || expected.At(x, y) == actual.At(x, y)) continue;
      if (differ++ == 0) {
        first << "first at (" << x << ", " << y << "): " << std::hex << actual.At(x, y)
              << " instead of " << expected.At(x, y);
      }
    }
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differ << (border ? " border" : " inner") << " pixels differ; " << first.str();
}

class SurfaceTest : public ViewerTest {
 protected:
  Pixels ReadClient() { return X().Read(Window(), kClientArea); }

  // The whole client area, read once its inner area shows a frame that
  // `accept` takes, with that frame's number.
  std::optional<std::pair<int, Pixels>> ReadClientAt(const std::function<bool(int)>& accept) {
    const auto deadline = Clock::now() + kFrameTimeout;
    do {
      Pixels client = ReadClient();
      const auto frame = FrameSet::Committed().Identify(Crop(client, kVisibleArea));
      if (frame && accept(*frame)) return std::make_pair(*frame, std::move(client));
    } while (Clock::now() < deadline);
    return std::nullopt;
  }
};

TEST_F(WindowTest, DesktopReadsTheCaptionAndAFixedTitledWindow) {
  EXPECT_EQ(X().TextProperty(Window(), "_NET_WM_NAME"), std::string(kCaption));
  EXPECT_EQ(X().TextProperty(Window(), "WM_NAME"), std::string(kCaption));

  const Rect client = X().Geometry(Window());
  EXPECT_EQ(client.width, kClientWidth);
  EXPECT_EQ(client.height, kClientHeight);

  const auto hints = X().NormalHints(Window());
  ASSERT_TRUE(hints) << "no WM_NORMAL_HINTS";
  EXPECT_TRUE(hints->flags & kPMinSize);
  EXPECT_TRUE(hints->flags & kPMaxSize);
  EXPECT_EQ(hints->minWidth, kClientWidth);
  EXPECT_EQ(hints->minHeight, kClientHeight);
  EXPECT_EQ(hints->maxWidth, kClientWidth);
  EXPECT_EQ(hints->maxHeight, kClientHeight);

  // Title and border, no menu, no minimize or maximize button; the only
  // function offered is moving the window.
  const auto motif = X().Motif(Window());
  ASSERT_TRUE(motif) << "no _MOTIF_WM_HINTS";
  EXPECT_EQ(motif->flags & (kMwmHintsFunctions | kMwmHintsDecorations),
            kMwmHintsFunctions | kMwmHintsDecorations);
  EXPECT_EQ(motif->functions, kMwmFuncMove);
  EXPECT_EQ(motif->decorations, kMwmDecorBorder | kMwmDecorTitle);
}

TEST_F(WindowTest, ShowsOnlyExactFramesAndFrameZeroWithinOneCycle) {
  // Until the first frame arrives the surface shows its own background.
  ASSERT_TRUE(WaitForFrame([](int) { return true; }, kStartTimeout)) << "no frame appeared";

  // A whole cycle at least, every read of it an exact frame.
  const auto advance = [](const FrameTrace& t, std::size_t upTo) {
    const std::vector<int> steps = t.Steps();
    return std::accumulate(
        steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(std::min(upTo, steps.size())),
        0);
  };
  const auto firstZero = [](const FrameTrace& t) {
    return static_cast<std::size_t>(std::find(t.frames.begin(), t.frames.end(), 0) -
                                    t.frames.begin());
  };
  const FrameTrace trace = Trace(
      [&](const FrameTrace& t) {
        return firstZero(t) < t.frames.size() && advance(t, t.frames.size()) >= kFrameCount;
      },
      milliseconds(10000));
  EXPECT_EQ(trace.unidentified, 0) << trace;
  ASSERT_LT(firstZero(trace), trace.frames.size()) << "frame 0 never appeared; " << trace;
  EXPECT_LE(advance(trace, firstZero(trace)), kFrameCount) << trace;
}

TEST_F(SurfaceTest, BorderIsASunkenEdgeThatStaysWhileFramesChange) {
  ASSERT_TRUE(WaitForPlayback()) << "the frames do not change";
  const auto before = ReadClientAt([](int) { return true; });
  ASSERT_TRUE(before) << "no frame on screen";
  const int firstFrame = before->first;
  const auto after = ReadClientAt([firstFrame](int frame) { return frame != firstFrame; });
  ASSERT_TRUE(after) << "the frames stopped changing";
  EXPECT_TRUE(SamePixels(before->second, after->second, true))
      << "frame " << before->first << " then " << after->first;

  // A border left undrawn would be all of one colour.
  EXPECT_TRUE(IsSunkenEdge(before->second, 1));
}

TEST_F(SurfaceTest, RepaintsFrameAndBorderOnceUncovered) {
  ASSERT_TRUE(WaitForPlayback()) << "the frames do not change";
  X().TypeKey("space");
  const auto standing = WaitForStanding();
  ASSERT_TRUE(standing) << "the frame does not stand after space";
  const auto before = ReadClientAt([&](int frame) { return frame == *standing; });
  ASSERT_TRUE(before) << "frame " << *standing << " left the screen";

  // The screen shows the cover where the window was: the server keeps none
  // of the window's pixels aside, so only the program can bring them back.
  constexpr std::uint32_t kCoverColour = 0xFF00FF;
  const Rect onScreen = X().Geometry(Window());
  const WindowId cover = X().MapCover(onScreen, kCoverColour);
  const auto covered = [](const Pixels& area) {
    return std::all_of(area.rgb.begin(), area.rgb.end(),
                       [](std::uint32_t p) { return p == kCoverColour; });
  };
  const Pixels underCover = ReadUntil([&] { return X().ReadScreen(onScreen); }, covered);
  X().DestroyWindow(cover);
  ASSERT_TRUE(covered(underCover)) << "the cover does not show over the window";

  const Pixels& shown = before->second;
  const Pixels again = ReadUntil([&] { return ReadClient(); },
                                 [&](const Pixels& client) { return client.rgb == shown.rgb; });
  EXPECT_TRUE(SamePixels(shown, again, false)) << "frame " << *standing << " is not back";
  EXPECT_TRUE(SamePixels(shown, again, true)) << "the border is not back";
}

TEST_F(SurfaceTest, AnExposureAsTheFrameChangesLeavesNothingOfTheFrameBefore) {
  // Running forward, every tick shows a new frame; space stops it where it
  // is. Another window going away at that moment exposes a part of the
  // picture in the same pass of events that puts the new frame up: all of
  // it must show the new frame, and go on showing it while it stands.
  ASSERT_TRUE(WaitForPlayback()) << "the frames do not change";
  X().TypeKey("plus");
  ASSERT_TRUE(TurnsTo(+1, 3));
  ASSERT_TRUE(PaceToZero());
  const Rect placed = X().Geometry(Window());
  const Rect part{placed.x + 300, placed.y + 200, 300, 200};
  constexpr std::uint32_t kCoverColour = 0x00FFFF;
  constexpr int kTrials = 4;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial + 1));
    const WindowId cover = X().MapCover(part, kCoverColour);
    const Pixels underCover =
        ReadUntil([&] { return X().ReadScreen(part); },
                  [](const Pixels& area) { return !NoPixelOf(area, kCoverColour); });
    ASSERT_FALSE(NoPixelOf(underCover, kCoverColour)) << "the cover does not show";
    X().TypeKeyAndDestroyWindow("space", cover);
    const auto standing = WaitForStanding();
    ASSERT_TRUE(standing) << "no whole frame stands after space; " << Describe(ReadVisible());
    X().TypeKey("plus");
    ASSERT_TRUE(WaitForChangeFrom(*standing)) << "the frames do not run again after +";
  }
}

TEST(CommittedFrames, CanBeToldApartOnScreen) {
  EXPECT_TRUE(FrameSet::Committed().Indistinguishable().empty())
      << "frames with identical visible areas: the cycle would show a standstill";
}

}  // namespace
}  // namespace wintest
