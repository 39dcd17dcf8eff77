// The window on scaled desktops. Qt scales every window by the screen's
// ratio of device pixels to logical ones (from the desktop's Xft.dpi, or
// QT_SCALE_FACTOR), and all of the window must scale with it: its size, the
// frame enlarged smoothly to fill the inner area, the border as thick as the
// ratio makes it, every pixel painted, and the pointer still mapped to the
// picture's own pixels.
//
// Each case needs a desktop of its own (see CMakeLists.txt): a larger screen
// for the larger window, the Xft.dpi that it scales by, a 16-bit screen.
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace wintest {
namespace {

inline constexpr Rect kClientArea{0, 0, kClientWidth, kClientHeight};
inline constexpr std::uint32_t kCoverColour = 0xFF00FF;

struct ScaleCase {
  const char* name;
  const char* scaleFactor;  // QT_SCALE_FACTOR for the program, or null
  double desktopDpi;        // the Xft.dpi the desktop must set (96: as none)
  double ratio;             // what Qt makes of the two
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class ScaledWindowTest : public ViewerTest, public ::testing::WithParamInterface<ScaleCase> {
 protected:
  std::vector<std::string> ProgramSettings() const override {
    if (GetParam().scaleFactor == nullptr) return {};
    return {std::string("QT_SCALE_FACTOR=") + GetParam().scaleFactor};
  }
  void SetUp() override {
    ViewerTest::SetUp();
    ReadAtRatio(GetParam().ratio);
  }
};

TEST_P(ScaledWindowTest, WholeWindowIsPaintedWithTheFrameScaledAfterACover) {
  const ScaleCase& c = GetParam();
  ASSERT_EQ(X().DesktopDpi().value_or(96), c.desktopDpi)
      << "this case needs a desktop whose Xft.dpi is " << c.desktopDpi
      << " (with-xserver: XSERVER_DPI)";
  const Rect client = DeviceArea(kClientArea, c.ratio);
  const Rect placed = X().Geometry(Window());
  EXPECT_EQ(placed.width, client.width) << "the window is not the client area scaled evenly";
  EXPECT_EQ(placed.height, client.height) << "the window is not the client area scaled evenly";

  ASSERT_TRUE(WaitForPlayback()) << "the frames do not change; " << Describe(ReadVisible());
  ASSERT_TRUE(PaceToZero());
  X().TypeKey("space");
  const auto standing = WaitForStanding();
  ASSERT_TRUE(standing) << "the frame does not stand after space; " << Describe(ReadVisible());

  // Another window over all of it, then gone: the server keeps none of the
  // window's pixels aside, so whatever the program leaves unpainted keeps
  // the cover's colour.
  const WindowId cover = X().MapCover(placed, kCoverColour);
  const Pixels underCover =
      ReadUntil([&] { return X().ReadScreen(placed); },
                [](const Pixels& area) { return !NoPixelOf(area, kCoverColour); });
  X().DestroyWindow(cover);
  ASSERT_FALSE(NoPixelOf(underCover, kCoverColour)) << "the cover does not show over the window";

  const Rect visible = DeviceArea(kVisibleArea, c.ratio);
  const auto whole = [&](const Pixels& area) {
    return NoPixelOf(area, kCoverColour) && Identify(Crop(area, visible)) == standing;
  };
  const Pixels again = ReadUntil(
      [&] {
        return X().Read(Window(), {0, 0, placed.width, placed.height});
      },
      whole);
  EXPECT_TRUE(NoPixelOf(again, kCoverColour)) << "parts of the window were not painted again";
  const Pixels picture = Crop(again, visible);
  EXPECT_EQ(Identify(picture), standing)
      << "frame " << *standing << " is not back whole; " << Describe(picture);
  EXPECT_TRUE(IsSunkenEdge(again, c.ratio));
}

// 1.25 comes from the desktop, the most common setting of a scaled X11
// desktop, 2 from Qt's own setting; 110 dpi gives a ratio the decoder
// cannot reach in whole eighths.
INSTANTIATE_TEST_SUITE_P(Ratios, ScaledWindowTest,
                         ::testing::Values(ScaleCase{"Unscaled", nullptr, 96, 1.0},
                                           ScaleCase{"Desktop120Dpi", nullptr, 120, 1.25},
                                           ScaleCase{"Desktop110Dpi", nullptr, 110, 110.0 / 96},
                                           ScaleCase{"ScaleFactor2", "2", 96, 2.0}),
                         [](const ::testing::TestParamInfo<ScaleCase>& test) {
                           return test.param.name;
                         });

// The pointer at twice the size: the program gets positions in logical
// pixels, two device pixels to each, and the picture's pixels are the
// logical ones, as on an unscaled screen. Manual mode shows where each move
// lands: a move up from the last one steps back, any other steps forward,
// and a move over the border raises nothing. Each move goes to the first
// device pixel of a logical pixel, which lies in it however Qt rounds a
// position between two.
class PointerAtScaleFactor2Test : public ViewerTest {
 protected:
  std::vector<std::string> ProgramSettings() const override { return {"QT_SCALE_FACTOR=2"}; }
  void SetUp() override {
    ViewerTest::SetUp();
    ReadAtRatio(2);
  }
};

struct PointerMove {
  const char* where;
  int x;  // device pixels from the inner area's top-left pixel
  int y;
  int delta;  // frames the standing animation moves; 0: no MouseMove at all
};

TEST_F(PointerAtScaleFactor2Test, MovesLandOnTheLogicalPixelUnderThePointer) {
  ASSERT_TRUE(WaitForPlayback()) << "the frames do not change; " << Describe(ReadVisible());
  const Rect inner = DeviceArea(kVisibleArea, 2);
  // Arriving is a move in run mode; the click switches to manual mode, and
  // its first move stops the animation.
  X().MovePointer(Window(), 600, 600);
  X().Click();
  ASSERT_TRUE(X().PointerFree(kAnswerTimeout)) << "the click is held";
  X().MovePointer(Window(), 600, 680);
  // Starved of processor time, the program could show the running
  // animation's frame for longer than WaitForStanding waits, before it has
  // taken the moves at all: its answer to a ping says it has. The click
  // can come later still: the window manager holds the button's events
  // until it has let them through to the window (click to focus).
  ASSERT_TRUE(X().AnswersPing(Window(), kAnswerTimeout)) << "the program does not answer";
  const auto standing = WaitForStanding(milliseconds(1000), kStartTimeout);
  ASSERT_TRUE(standing) << "does not stand after the first move in manual mode";
  int frame = *standing;

  const std::vector<PointerMove> moves = {
      {"the inner top-left pixel: Y = 0, up", 0, 0, -1},
      {"the border just above it", 0, -2, 0},
      {"the next logical row: down", 0, 2, +1},
      {"the border left of that row", -2, 2, 0},
      {"the next logical column of the top row: Y = 0, up", 2, 0, -1},
      {"the inner top-left pixel again: the same height counts as down", 0, 0, +1},
  };
  for (const PointerMove& move : moves) {
    SCOPED_TRACE(std::string(move.where) + ", from frame " + std::to_string(frame));
    X().MovePointer(Window(), inner.x + move.x, inner.y + move.y);
    ASSERT_TRUE(X().AnswersPing(Window(), kAnswerTimeout)) << "the program does not answer";
    const int expected = (frame + move.delta + kFrameCount) % kFrameCount;
    if (move.delta != 0) {
      EXPECT_EQ(WaitForChangeFrom(frame), expected);
    }
    ASSERT_EQ(WaitForStanding(milliseconds(500)), expected);
    frame = expected;
  }
}

}  // namespace
}  // namespace wintest
