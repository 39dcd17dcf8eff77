// The fixture of the window tests: the real program started on the test's
// X server, its window found, and what it shows read back as frame numbers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "frames.h"
#include "x11_harness.h"

namespace wintest {

using std::chrono::milliseconds;

inline constexpr int kClientWidth = 1018;
inline constexpr int kClientHeight = 736;

// The largest step that one observation may plausibly span. Within it a
// change reads unambiguously as forward (1 to 11 ahead) or backward (1 to 11
// behind); 12 ahead could be either.
inline constexpr int kMaxObservedStep = 11;

// Generous waits: they bound a failing test, and never judge speed.
inline constexpr milliseconds kStartTimeout{15000};
inline constexpr milliseconds kFrameTimeout{5000};
inline constexpr milliseconds kExitTimeout{5000};
// For the program's answer to a ping: it answers between two ticks, and a
// machine loaded enough can stretch a tick at the start-up pace to seconds.
inline constexpr milliseconds kAnswerTimeout{15000};

// What the window showed over a stretch of time: each frame as it first
// appeared, repeats of the same frame dropped.
struct FrameTrace {
  std::vector<int> frames;
  int reads = 0;
  int unidentified = 0;
  std::string firstUnidentified;  // how the first non-frame read differed

  // Steps between consecutive entries, in frames ahead (1 to 23).
  std::vector<int> Steps() const;
};

std::ostream& operator<<(std::ostream& out, const FrameTrace& trace);

// The changes in `trace` went forward (direction +1) or backward (-1) by at
// most kMaxObservedStep, all but at most one in eight (see the definition),
// at least `minSteps` of them, and every read was a frame.
::testing::AssertionResult RunsInDirection(const FrameTrace& trace, int direction, int minSteps);

class ViewerTest : public ::testing::Test {
 protected:
  // Parks the pointer off the window (a pointer over the surface would set
  // the pace), starts the program and waits for its window.
  void SetUp() override;
  // Kills the program if it still runs; on failure, shows what it wrote.
  void TearDown() override;

  // The program that SetUp starts; the real one unless a test says otherwise.
  virtual std::string ProgramPath() const;
  // "NAME=value" settings that SetUp starts it with, beyond the defaults.
  virtual std::vector<std::string> ProgramSettings() const { return {}; }

  // The frames are read on a screen of `ratio` device pixels to Qt's
  // logical pixel (1 until said otherwise): over the device pixels of the
  // visible area, and told apart scaled rather than exactly.
  void ReadAtRatio(double ratio) { ratio_ = ratio; }

  XSession& X() { return *x_; }
  WindowId Window() const { return window_; }
  ChildProcess& Viewer() { return *viewer_; }

  // Closes the test's own connection to the X server, for a test that is
  // about to take the server away: Xlib would end the test process on the
  // next request over a broken connection. X() is unusable after it.
  void DisconnectFromX() { x_.reset(); }

  Pixels ReadVisible();
  std::optional<int> ReadFrame();
  // The frame that a read of the visible area shows, if any, and how it
  // differs from the nearest one.
  std::optional<int> Identify(const Pixels& visible) const;
  std::string Describe(const Pixels& visible) const;

  // Reads until the frame on screen satisfies `accept`; nothing on time-out.
  std::optional<int> WaitForFrame(const std::function<bool(int)>& accept,
                                  milliseconds timeout = kFrameTimeout);

  // Reads until `done` says the trace is enough, or `timeout` ends it.
  FrameTrace Trace(const std::function<bool(const FrameTrace&)>& done, milliseconds timeout);

  // Waits until the frames change (playback runs) and returns the latest.
  std::optional<int> WaitForPlayback();

  // Puts the pointer on the picture's top-left pixel, which in run mode
  // makes the pace zero, and returns once the program has taken the move:
  // a running animation then changes its frame between any two reads, and
  // cannot pass for a standing one however slowly a loaded machine lets it
  // count.
  ::testing::AssertionResult PaceToZero();

  // The frame on screen once it has stayed unchanged while the program ran
  // for `still` (its processor time: see the definition).
  std::optional<int> WaitForStanding(milliseconds still = milliseconds(1000),
                                     milliseconds timeout = kFrameTimeout);

  // The first frame other than `from`, once it appears; nothing on time-out.
  std::optional<int> WaitForChangeFrom(int from, milliseconds timeout = kFrameTimeout);

  // The running animation, just told to go `direction` (+1 forward, -1
  // backward), goes that way: at most a couple of changes may still go the
  // old way, as the command waits for the end of the current tick; from the
  // first change the new way on, at least `changes` changes all go that way.
  ::testing::AssertionResult TurnsTo(int direction, int changes = 10);

  // Waits until the program has ended, at most `timeout`, and gives the
  // processor time it used in all (nothing if it still runs). Call it
  // before anything that reaps the program (Viewer().WaitForExit, Running).
  std::optional<milliseconds> ProcessorTimeAtEnd(milliseconds timeout);

  // The program ends by itself, with exit status 0, within `timeout`.
  ::testing::AssertionResult ExitsWithStatus0(milliseconds timeout = kExitTimeout);

 private:
  std::unique_ptr<XSession> x_;
  std::unique_ptr<ChildProcess> viewer_;
  WindowId window_ = 0;
  double ratio_ = 1;
};

// The program under test, as the build made it.
std::string ViewerPath();

// The part `area` of `from`.
Pixels Crop(const Pixels& from, const Rect& area);

// Reads until `done` takes the pixels read, for up to `timeout`; the last
// read either way.
Pixels ReadUntil(const std::function<Pixels()>& read,
                 const std::function<bool(const Pixels&)>& done,
                 milliseconds timeout = kFrameTimeout);

// No pixel of `pixels` has the colour `rgb` (in the bits the screen holds);
// otherwise how many do, and where the first is.
::testing::AssertionResult NoPixelOf(const Pixels& pixels, std::uint32_t rgb);

// The surface's sunken edge, two lines of one logical pixel each, on a
// screen of `ratio` device pixels to the logical pixel, in `client` (the
// client area as read): each line covers the device pixels between its
// rounded edges and is of one colour along each side (corners aside); lit
// from the top left, the top and the left side are alike and darker than
// the right one, and each side is in two shades.
::testing::AssertionResult IsSunkenEdge(const Pixels& client, double ratio);

// What /proc tells of a process: the processor time it has used, all its
// threads together, and whether it is stopped by a signal or has ended and
// waits to be reaped (its time is final then).
struct ProcessState {
  milliseconds processorTime{0};
  bool stopped = false;
  bool ended = false;
};
// Nothing once the process is gone.
std::optional<ProcessState> StateOf(pid_t pid);

}  // namespace wintest
