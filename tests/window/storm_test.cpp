// Whatever input a desktop throws at it, the program lives on, shows an
// exact frame at every moment, and still quits on Esc.
#include <array>
#include <random>
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace wintest {
namespace {

using Clock = std::chrono::steady_clock;

using InputStormTest = ViewerTest;

// Every key that steers, main keyboard and keypad.
constexpr std::array kCommandKeys = {"minus",    "plus",      "comma",      "slash",
                                     "asterisk", "space",     "period",     "KP_Subtract",
                                     "KP_Add",   "KP_Divide", "KP_Multiply"};
// Keys that steer nothing: characters, keys that type none, modifiers
// alone. Nothing here that the window manager binds (Alt and Super
// combinations) or that quits (Esc).
constexpr std::array kOtherKeys = {
    "a",    "Z",  "1",      "equal",   "Return",    "Tab",  "BackSpace", "Left",      "Up",
    "Home", "F5", "Insert", "Shift_L", "Control_L", "KP_0", "KP_Enter",  "apostrophe"};
// Held down long enough to repeat several times past the server's delay.
constexpr std::array kHeldKeys = {"period", "minus", "a", "plus", "slash"};

// The surface's border is two pixels wide on every side of the client area.
constexpr int kBorder = 2;

class Storm {
 public:
  Storm(XSession& x, WindowId window) : x_(x), window_(window), random_(20240611) {
    const Rect screen = x.Screen();
    const Rect placed = x.Geometry(window);
    // Points off the window but on the screen, whatever room the window
    // manager left around it.
    const std::array<std::array<int, 2>, 4> around = {{{-40, kClientHeight / 2},
                                                       {kClientWidth + 40, kClientHeight / 2},
                                                       {kClientWidth / 2, kClientHeight + 40},
                                                       {kClientWidth / 2, -60}}};
    for (const auto& [x0, y0] : around) {
      const int rootX = placed.x + x0;
      const int rootY = placed.y + y0;
      if (rootX >= 0 && rootY >= 0 && rootX < screen.width && rootY < screen.height)
        outside_.push_back({x0, y0});
    }
  }

  // One piece of input: a key, a pointer move or a click, sometimes the
  // start or the end of a held key.
  void Next() {
    const auto now = Clock::now();
    if (held_ != nullptr) {
      // While a key repeats, a press of any other would stop it: the pointer
      // alone moves meanwhile.
      if (now >= heldUntil_) {
        x_.ReleaseKey(held_);
        held_ = nullptr;
      } else {
        Move();
      }
      return;
    }
    switch (Pick(8)) {
      case 0:
      case 1:
        x_.TypeKey(kCommandKeys[static_cast<std::size_t>(Pick(kCommandKeys.size()))]);
        ++keys;
        break;
      case 2:
        x_.TypeKey(kOtherKeys[static_cast<std::size_t>(Pick(kOtherKeys.size()))]);
        ++keys;
        break;
      case 3:
        if (now - lastHold_ > milliseconds(1500)) {
          held_ = kHeldKeys[static_cast<std::size_t>(Pick(kHeldKeys.size()))];
          x_.PressKey(held_);
          heldUntil_ = now + milliseconds(1000);
          lastHold_ = now;
          ++holds;
          break;
        }
        [[fallthrough]];
      case 4:
        // Two clicks further apart than the double-click interval, at
        // different places: never a double-click, which would quit.
        if (now - lastClick_ > kClickSpacing) {
          x_.MovePointer(window_, Coordinate(kBorder, kClientWidth - kBorder),
                         Coordinate(kBorder, kClientHeight - 1));
          x_.Click();
          lastClick_ = Clock::now();
          ++clicks;
          break;
        }
        [[fallthrough]];
      default:
        Move();
        break;
    }
  }

  // Lets go of a key still held.
  void Release() {
    if (held_ != nullptr) x_.ReleaseKey(held_);
    held_ = nullptr;
  }

  // Every kind of input has come several times.
  bool Complete() const {
    return keys >= 20 && holds >= 2 && clicks >= 4 && movesInside >= 20 && movesOnBorder >= 10 &&
           (movesOutside >= 10 || outside_.empty());
  }

  int keys = 0;
  int holds = 0;
  int clicks = 0;
  int movesInside = 0;
  int movesOnBorder = 0;
  int movesOutside = 0;

 private:
  int Pick(std::size_t count) {
    return std::uniform_int_distribution<int>(0, static_cast<int>(count) - 1)(random_);
  }
  int Coordinate(int from, int below) {
    return std::uniform_int_distribution<int>(from, below - 1)(random_);
  }

  void Move() {
    switch (Pick(4)) {
      case 0: {
        // A pixel of the border: the left, right or top edge.
        const int edge = Pick(3);
        const int x = edge == 0   ? Pick(kBorder)
                      : edge == 1 ? kClientWidth - 1 - Pick(kBorder)
                                  : Coordinate(0, kClientWidth);
        const int y = edge == 2 ? Pick(kBorder) : Coordinate(0, kClientHeight);
        x_.MovePointer(window_, x, y);
        ++movesOnBorder;
        break;
      }
      case 1:
        if (!outside_.empty()) {
          const auto& point = outside_[static_cast<std::size_t>(Pick(outside_.size()))];
          x_.MovePointer(window_, point[0], point[1]);
          ++movesOutside;
          break;
        }
        [[fallthrough]];
      default:
        x_.MovePointer(window_, Coordinate(kBorder, kClientWidth - kBorder),
                       Coordinate(kBorder, kClientHeight));
        ++movesInside;
        break;
    }
  }

  XSession& x_;
  WindowId window_;
  std::mt19937 random_;
  std::vector<std::array<int, 2>> outside_;
  const char* held_ = nullptr;
  Clock::time_point heldUntil_{};
  Clock::time_point lastHold_{};
  Clock::time_point lastClick_{};
};

TEST_F(InputStormTest, LivesShowsOnlyExactFramesAndStillQuitsOnEsc) {
  constexpr auto kLasts = milliseconds(6000);
  ASSERT_TRUE(WaitForPlayback()) << "the frames do not change";
  Storm storm(X(), Window());
  const auto start = Clock::now();
  // One piece of input after every read of the window, for several seconds
  // and until every kind of input has come often enough, however slow the
  // machine.
  const FrameTrace trace = Trace(
      [&](const FrameTrace&) {
        if (!Viewer().Running()) return true;
        storm.Next();
        return Clock::now() - start >= kLasts && storm.Complete();
      },
      milliseconds(60000));
  storm.Release();

  ASSERT_TRUE(Viewer().Running()) << "the program ended in the storm: "
                                  << DescribeWaitStatus(*Viewer().WaitForExit(milliseconds(0)));
  EXPECT_EQ(trace.unidentified, 0) << trace;
  EXPECT_TRUE(storm.Complete()) << storm.keys << " keys, " << storm.holds << " held, "
                                << storm.clicks << " clicks, moves: " << storm.movesInside
                                << " inside, " << storm.movesOnBorder << " on the border, "
                                << storm.movesOutside << " outside";
  RecordProperty("reads", trace.reads);
  RecordProperty("keys", storm.keys);
  RecordProperty("held", storm.holds);
  RecordProperty("clicks", storm.clicks);
  RecordProperty("moves", storm.movesInside + storm.movesOnBorder + storm.movesOutside);

  X().TypeKey("Escape");
  EXPECT_TRUE(ExitsWithStatus0());
}

// The server repeats a held key like a real keyboard, so the held keys of
// the storm above really arrive again and again: "." held while the frame
// stands steps it forward once for every repeat.
TEST_F(InputStormTest, HeldKeyActsOnEveryRepeat) {
  ASSERT_TRUE(WaitForPlayback()) << "the frames do not change";
  X().TypeKey("slash");
  const auto standing = WaitForStanding();
  ASSERT_TRUE(standing) << "the frame does not stand after \"/\"";

  // One press alone would step one frame; only repeats step on.
  X().PressKey("period");
  const FrameTrace trace =
      Trace([](const FrameTrace& t) { return t.frames.size() > 8; }, milliseconds(10000));
  X().ReleaseKey("period");
  EXPECT_TRUE(RunsInDirection(trace, +1, 8)) << "from frame " << *standing;
  EXPECT_TRUE(WaitForStanding()) << "the frame does not stand once the key is up";
}

}  // namespace
}  // namespace wintest
