// A window manager that resizes the window anyway. The window asks for one
// fixed size, but some window managers (icewm among them) carry out a
// program's request for another. Whatever size they force, every pixel of
// the surface must be painted: the frame, the border at the window's edge,
// and the surface's own background where the frame does not reach.
//
// Runs under icewm (see CMakeLists.txt).
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <thread>

#include "viewer_fixture.h"

namespace wintest {
namespace {

using Clock = std::chrono::steady_clock;

inline constexpr std::uint32_t kUnderlayColour = 0xFF00FF;

class ResizeTest : public ViewerTest {
 protected:
  // The frame that stands after space.
  int Standing() {
    EXPECT_TRUE(WaitForPlayback()) << "the frames do not change";
    EXPECT_TRUE(PaceToZero());
    X().TypeKey("space");
    const auto frame = WaitForStanding();
    EXPECT_TRUE(frame) << "the frame does not stand after space";
    return frame.value_or(-1);
  }

  // Asks for a size and waits until the window has it.
  ::testing::AssertionResult ResizesTo(int width, int height) {
    X().ResizeWindow(Window(), width, height);
    const auto deadline = Clock::now() + kFrameTimeout;
    Rect now = X().Geometry(Window());
    while ((now.width != width || now.height != height) && Clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(10));
      now = X().Geometry(Window());
    }
    if (now.width == width && now.height == height) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the window manager left the window at " << now.width << " x " << now.height
           << ", not " << width << " x " << height;
  }

  Pixels ReadClient(int width, int height) { return X().Read(Window(), {0, 0, width, height}); }
};

struct SmallerSize {
  const char* name;
  int width;
  int height;
};

void PrintTo(const SmallerSize& size, std::ostream* out) { *out << size.name; }

class ShrinkTest : public ResizeTest, public ::testing::WithParamInterface<SmallerSize> {};

TEST_P(ShrinkTest, ShrunkAndRegrownItIsWholeAgain) {
  const SmallerSize& smaller = GetParam();
  const int frame = Standing();
  ASSERT_GE(frame, 0);
  const Pixels before = ReadClient(kClientWidth, kClientHeight);
  ASSERT_EQ(Identify(Crop(before, kVisibleArea)), frame);

  // Beneath the window, a colour that shows wherever it is left unpainted.
  const WindowId underlay = X().MapUnderlay(X().Geometry(Window()), kUnderlayColour);
  ASSERT_TRUE(ResizesTo(smaller.width, smaller.height));
  // Regrown before the program has even seen the smaller size, the window
  // would never have been smaller for it.
  ASSERT_TRUE(X().AnswersPing(Window(), kAnswerTimeout)) << "the program does not answer";
  ASSERT_TRUE(ResizesTo(kClientWidth, kClientHeight));

  const Pixels again = ReadUntil([&] { return ReadClient(kClientWidth, kClientHeight); },
                                 [&](const Pixels& client) { return client.rgb == before.rgb; });
  X().DestroyWindow(underlay);
  EXPECT_TRUE(NoPixelOf(again, kUnderlayColour)) << "parts of the window were not painted again";
  const Pixels picture = Crop(again, kVisibleArea);
  EXPECT_EQ(Identify(picture), frame) << Describe(picture);
  EXPECT_TRUE(again.rgb == before.rgb) << "the window differs from what it showed before";
}

// Narrower, the surface follows the window's width and so is resized too;
// only shorter, the surface keeps its size.
INSTANTIATE_TEST_SUITE_P(Sizes, ShrinkTest,
                         ::testing::Values(SmallerSize{"NarrowerAndShorter", 500, 400},
                                           SmallerSize{"ShorterOnly", kClientWidth, 400}),
                         [](const ::testing::TestParamInfo<SmallerSize>& test) {
                           return test.param.name;
                         });

TEST_F(ResizeTest, EnlargedTheSurfaceShowsItsBackgroundBeyondTheFrame) {
  const int frame = Standing();
  ASSERT_GE(frame, 0);
  constexpr int kWidth = 1200;
  constexpr int kHeight = 900;
  const Rect placed = X().Geometry(Window());
  const WindowId underlay = X().MapUnderlay({placed.x, placed.y, kWidth, kHeight}, kUnderlayColour);
  ASSERT_TRUE(ResizesTo(kWidth, kHeight));

  const Pixels client = ReadUntil([&] { return ReadClient(kWidth, kHeight); },
                                  [&](const Pixels& read) {
                                    return NoPixelOf(read, kUnderlayColour) &&
                                           Identify(Crop(read, kVisibleArea)) == frame;
                                  });
  X().DestroyWindow(underlay);
  EXPECT_TRUE(NoPixelOf(client, kUnderlayColour)) << "parts of the window were not painted";
  EXPECT_EQ(Identify(Crop(client, kVisibleArea)), frame) << Describe(Crop(client, kVisibleArea));

  // The surface, aligned to the top, follows the client's width; its inner
  // area now reaches past the part of the frame the fixed window shows, and
  // the rest of it is its background, one colour, which its border frames.
  constexpr int kSurfaceHeight = 768;
  const Rect right{kVisibleArea.x + kVisibleArea.width, kVisibleArea.y,
                   kWidth - 2 - (kVisibleArea.x + kVisibleArea.width), kSurfaceHeight - 4};
  const Rect below{kVisibleArea.x, kVisibleArea.y + kVisibleArea.height, kVisibleArea.width,
                   kSurfaceHeight - 2 - (kVisibleArea.y + kVisibleArea.height)};
  const std::uint32_t background = client.At(right.x, right.y);
  for (const Rect& area : {right, below}) {
    const Pixels part = Crop(client, area);
    int other = 0;
    for (const std::uint32_t pixel : part.rgb) other += pixel != background;
    EXPECT_EQ(other, 0) << "of the background at (" << area.x << ", " << area.y << ") "
                        << area.width << " x " << area.height;
  }
  // The border's right side at the new edge: two lines, unlike the
  // background and unlike each other.
  const std::uint32_t outer = client.At(kWidth - 1, kSurfaceHeight / 2);
  const std::uint32_t inner = client.At(kWidth - 2, kSurfaceHeight / 2);
  EXPECT_NE(outer, inner);
  EXPECT_NE(inner, background);
}

}  // namespace
}  // namespace wintest
