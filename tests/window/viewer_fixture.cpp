/*
 * Runs the window tests against the real program and reads back what it shows. SetUp fails early
 * if any frame image is newer than the program, then parks the pointer, starts the program on X
 * with the desktop's scaling settings removed, and waits for its window through XSession. Readers
 * grab the visible area, in device pixels when ratio_ is set, and match it against the committed
 * frames to get a frame number. The waiting helpers poll until a condition holds or a steady-clock
 * deadline passes, and the assertion helpers judge the resulting pixels or frame traces. StateOf
 * reads /proc so that a standing picture can be judged by the program's own processor time.
 */
#include "viewer_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>
#include <thread>

namespace wintest {
namespace {

using Clock = std::chrono::steady_clock;

// Settings of the user's desktop that would change what the window tests
// see; the program must meet them at their defaults.
const std::vector<std::string> kUnsetForViewer = {
    "QT_SCALE_FACTOR",
    "QT_SCREEN_SCALE_FACTORS",
    "QT_ENABLE_HIGHDPI_SCALING",
    "QT_AUTO_SCREEN_SCALE_FACTOR",
    "QT_FONT_DPI",
    "WAYLAND_DISPLAY",
};

// The program carries the frames it was built with; the tests decode the
// files in the source tree. Files newer than the program mean it must be
// rebuilt, and every comparison would fail for that reason alone.
std::optional<std::string> StaleBuild(const std::string& program) {
  namespace fs = std::filesystem;
  std::error_code error;
  // An error here means the program file cannot be read, so there is no build time to compare
  // against; hence the early return with a message.
  const auto built = fs::last_write_time(program, error);
  if (error) return "cannot find the program at " + program;
  // If the directory cannot be listed, the iterator is the end one, so no file counts as changed.
  for (const auto& entry : fs::directory_iterator(H12_FRAMES_DIR, error)) {
    // Only .jpg files count. A file whose time cannot be read gets the minimum time from
    // last_write_time, so it never counts as newer.
    if (entry.path().extension() == ".jpg" && entry.last_write_time(error) > built) {
      return entry.path().filename().string() + " changed after the program was built: rebuild it";
    }
  }
  return std::nullopt;
}

int Brightness(std::uint32_t rgb) {
  // Weighted sum of the channels, with green weighing most and blue least; pure white gives 255 *
  // 1000 = 255000. Results are only compared with each other, so the scale does not matter.
  return static_cast<int>((rgb >> 16 & 0xFF) * 299 + (rgb >> 8 & 0xFF) * 587 + (rgb & 0xFF) * 114);
}

// The colour of `area` of `pixels` when it is all one colour.
std::optional<std::uint32_t> AreaColour(const Pixels& pixels, const Rect& area) {
  // Only the bits the screen holds are compared, so colours that differ only in bits a low-depth
  // visual drops count as one. The top-left pixel sets the reference; an empty area returns that
  // pixel without comparing anything else.
  const std::uint32_t colour = pixels.At(area.x, area.y) & pixels.significant;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      if ((pixels.At(x, y) & pixels.significant) != colour) return std::nullopt;
    }
  }
  return colour;
}

}  // namespace

std::string ViewerPath() { return H12_VIEWER_PATH; }

// Copies row by row out of the flat row-major buffer, and checks no bounds, so `area` must lie
// inside `from`. The significant-bits mask is carried over, so comparisons on the part behave as
// they do on the whole.
Pixels Crop(const Pixels& from, const Rect& area) {
  Pixels part{area.width, area.height, {}, from.significant};
  part.rgb.reserve(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
  for (int y = area.y; y < area.y + area.height; ++y) {
    // Row start is y rows of from.width pixels plus area.x. For example, area (10, 3) in an image
    // 100 pixels wide starts at index 310.
    const auto row = from.rgb.begin() + static_cast<std::ptrdiff_t>(y) * from.width + area.x;
    part.rgb.insert(part.rgb.end(), row, row + area.width);
  }
  return part;
}

// Reads at least once, even with a zero timeout. It returns the last read whether or not `done`
// accepted it, so the caller must test the result again.
Pixels ReadUntil(const std::function<Pixels()>& read,
                 const std::function<bool(const Pixels&)>& done, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  Pixels pixels = read();
  while (!done(pixels) && Clock::now() < deadline) pixels = read();
  return pixels;
}

::testing::AssertionResult IsSunkenEdge(const Pixels& client, double ratio) {
  // Maps a logical column range to device pixels. Only x and width of the result are used, and the
  // top line reuses that extent as rows.
  const auto band = [ratio](int first, int length) {
    return DeviceArea({first, 0, length, 1}, ratio);
  };
  // The visible area in device pixels. The top side spans only its width, which keeps the corners
  // out of the check.
  const Rect inner = DeviceArea(kVisibleArea, ratio);
  const int innerRight = inner.x + inner.width;
  std::uint32_t upperLeft[2] = {};
  std::uint32_t right[2] = {};
  for (int line = 0; line < 2; ++line) {
    const Rect across = band(line, 1);
    const Rect rightLine = band(kClientWidth - 1 - line, 1);
    const auto top = AreaColour(client, {inner.x, across.x, innerRight - inner.x, across.width});
    // The left and right sides run from the top of the visible area down to the bottom of the
    // client as read.
    const auto left =
        AreaColour(client, {across.x, inner.y, across.width, client.height - inner.y});
    const auto rightSide =
        AreaColour(client, {rightLine.x, inner.y, rightLine.width, client.height - inner.y});
    const char* name = line == 0 ? "outer" : "inner";
    if (!top || !left || !rightSide) {
      return ::testing::AssertionFailure()
             << "a side of the " << name << " line is not of one colour (" << (top ? "" : "top ")
             << (left ? "" : "left ") << (rightSide ? "" : "right") << ")";
    }
    // The top and left sides must match, and the left must be darker than the right, as with light
    // coming from the top left.
    if (*top != *left || Brightness(*left) >= Brightness(*rightSide)) {
      return ::testing::AssertionFailure()
             << std::hex << "the " << name << " line is " << *top << " on top, " << *left
             << " on the left, " << *rightSide << " on the right";
    }
    upperLeft[line] = *left;
    right[line] = *rightSide;
  }
  // The outer and inner lines must differ on each side; otherwise the edge would be a single shade
  // two lines thick.
  if (upperLeft[0] == upperLeft[1] || right[0] == right[1]) {
    return ::testing::AssertionFailure() << "a side is of one shade";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult NoPixelOf(const Pixels& pixels, std::uint32_t rgb) {
  const std::uint32_t mask = pixels.significant;
  int count = 0;
  int firstX = 0;
  int firstY = 0;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      // XOR leaves the bits where the colours differ, and the mask keeps only bits the screen
      // holds. On a 565 visual the mask is 0xF8FCF8, so the pixel 0x0000F8 matches rgb 0x0000FF.
      if (((pixels.At(x, y) ^ rgb) & mask) != 0) continue;
      // Counts every match but records only the first, in row-major order.
      if (count++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << count << " pixels of " << pixels.width << " x " << pixels.height
         << " still show the colour, the first at (" << firstX << ", " << firstY << ")";
}

std::optional<ProcessState> StateOf(pid_t pid) {
  // The stat file is one line. Once the process is gone, the file cannot be read, getline fails,
  // and the result is nothing.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // The fields after the command name, which ends with the last ')': the
  // state, ten more, then user and system time in clock ticks.
  const std::size_t name = line.rfind(')');
  if (name == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(name + 1));
  char state = 0;
  std::string skipped;
  fields >> state;
  for (int field = 0; field < 10; ++field) fields >> skipped;
  unsigned long long user = 0;
  unsigned long long system = 0;
  if (!(fields >> user >> system)) return std::nullopt;
  // Converts ticks to milliseconds, multiplying before dividing; for example, 250 ticks at 100 per
  // second give 250 * 1000 / 100 = 2500 ms.
  const auto ticksPerSecond = static_cast<unsigned long long>(sysconf(_SC_CLK_TCK));
  return ProcessState{
      milliseconds(static_cast<milliseconds::rep>((user + system) * 1000 / ticksPerSecond)),
      state == 'T', state == 'Z'};
}

std::vector<int> FrameTrace::Steps() const {
  std::vector<int> steps;
  // Gives one step per consecutive pair, so a trace of zero or one frame has no steps.
  for (std::size_t i = 1; i < frames.size(); ++i) steps.push_back(Ahead(frames[i - 1], frames[i]));
  return steps;
}

std::ostream& operator<<(std::ostream& out, const FrameTrace& trace) {
  out << "frames seen:";
  for (const int frame : trace.frames) out << ' ' << frame;
  out << " (" << trace.reads << " reads";
  // The count of unidentified reads and the first one's description are printed only when at least
  // one read showed no frame.
  if (trace.unidentified > 0) {
    out << ", " << trace.unidentified << " showing no frame; first: " << trace.firstUnidentified;
  }
  return out << ')';
}

::testing::AssertionResult RunsInDirection(const FrameTrace& trace, int direction, int minSteps) {
  // Any unidentified read fails the trace outright, before the steps are looked at.
  if (trace.unidentified > 0)
    return ::testing::AssertionFailure() << "a read showed no exact frame; " << trace;
  const std::vector<int> steps = trace.Steps();
  if (static_cast<int>(steps.size()) < minSteps) {
    return ::testing::AssertionFailure()
           << "only " << steps.size() << " changes, wanted " << minSteps << "; " << trace;
  }
  // A loaded machine may leave the test without a processor for more ticks
  // than a change can span and still be read right: the change across such
  // a gap can look like one the other way. One change in eight may.
  std::size_t astray = 0;
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const int step = steps[i];
    // Forward is 1 to kMaxObservedStep ahead. Backward is at least kFrameCount - kMaxObservedStep
    // ahead, which is at most kMaxObservedStep behind around the cycle.
    const bool ok =
        direction > 0 ? step <= kMaxObservedStep : step >= kFrameCount - kMaxObservedStep;
    if (!ok && astray++ == 0) first = i;
  }
  // Fails when stray steps exceed one in eight. With 16 steps, 2 strays pass (2 * 8 = 16 is not >
  // 16), and 3 fail (24 > 16).
  if (first && astray * 8 > steps.size()) {
    return ::testing::AssertionFailure()
           << astray << " of " << steps.size() << " changes do not go "
           << (direction > 0 ? "forward" : "backward") << ", the first " << trace.frames[*first]
           << " -> " << trace.frames[*first + 1] << "; " << trace;
  }
  return ::testing::AssertionSuccess();
}

void ViewerTest::SetUp() {
  // FAIL returns from SetUp with a fatal failure, and gtest then skips the test body.
  if (const auto stale = StaleBuild(ProgramPath())) FAIL() << *stale;
  // Decode the committed frames before the clock of any wait starts.
  (void)FrameSet::Committed();
  // The X session comes before the program, so the pointer is already parked when the program
  // first looks at it.
  x_ = std::make_unique<XSession>();
  x_->ParkPointer();
  std::vector<std::string> settings = ProgramSettings();
  // Appended after the test's own settings, so the program always uses the xcb platform and its
  // window appears on the test's X server.
  settings.emplace_back("QT_QPA_PLATFORM=xcb");
  viewer_ = std::make_unique<ChildProcess>(std::vector<std::string>{ProgramPath()}, kUnsetForViewer,
                                           settings);
  const auto window = x_->WaitForClientWindow(viewer_->Pid(), kStartTimeout);
  if (!window) {
    // A zero wait only checks whether the child has already ended, so the message can tell a crash
    // from a program that runs but shows no window.
    const auto status = viewer_->WaitForExit(milliseconds(0));
    FAIL() << "no window of the program appeared; it "
           << (status ? DescribeWaitStatus(*status) : std::string("still runs")) << "; stderr:\n"
           << viewer_->Stderr();
  }
  window_ = *window;
}

std::string ViewerTest::ProgramPath() const { return ViewerPath(); }

void ViewerTest::TearDown() {
  if (viewer_) {
    // Read before Kill, which would otherwise end the program and make the answer meaningless.
    const bool ran = viewer_->Running();
    viewer_->Kill();
    const std::string errors = viewer_->Stderr();
    // The program's stderr is printed only when the test failed, so passing tests stay quiet.
    if (HasFailure() && !errors.empty()) {
      std::cerr << "stderr of the program" << (ran ? "" : " (it had ended)") << ":\n" << errors;
    }
  }
  // The program goes first, then the X connection.
  viewer_.reset();
  x_.reset();
}

Pixels ViewerTest::ReadVisible() {
  return x_->Read(window_, ratio_ == 1 ? kVisibleArea : DeviceArea(kVisibleArea, ratio_));
}

std::optional<int> ViewerTest::Identify(const Pixels& visible) const {
  // At ratio 1 frames are matched exactly. Otherwise the device-pixel read is brought back to
  // logical size and matched with the scaled comparison.
  if (ratio_ == 1) return FrameSet::Committed().Identify(visible);
  return FrameSet::Committed().IdentifyScaled(ToLogical(visible, ratio_));
}

std::string ViewerTest::Describe(const Pixels& visible) const {
  if (ratio_ == 1) return FrameSet::Committed().Describe(visible);
  return FrameSet::Committed().DescribeScaled(ToLogical(visible, ratio_));
}

std::optional<int> ViewerTest::ReadFrame() { return Identify(ReadVisible()); }

std::optional<int> ViewerTest::WaitForFrame(const std::function<bool(int)>& accept,
                                            milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Always makes one read, even when the deadline has already passed. Reads that show no frame are
  // skipped rather than failing the wait.
  do {
    const auto frame = ReadFrame();
    if (frame && accept(*frame)) return frame;
  } while (Clock::now() < deadline);
  return std::nullopt;
}

FrameTrace ViewerTest::Trace(const std::function<bool(const FrameTrace&)>& done,
                             milliseconds timeout) {
  FrameTrace trace;
  const auto deadline = Clock::now() + timeout;
  do {
    const Pixels pixels = ReadVisible();
    ++trace.reads;
    const auto frame = Identify(pixels);
    if (!frame) {
      if (trace.unidentified++ == 0) trace.firstUnidentified = Describe(pixels);
    } else if (trace.frames.empty() || trace.frames.back() != *frame) {
      trace.frames.push_back(*frame);
    }
    // `done` sees the trace after every read, so a caller can stop on a number of distinct frames.
    if (done(trace)) break;
  } while (Clock::now() < deadline);
  return trace;
}

std::optional<int> ViewerTest::WaitForPlayback() {
  // Any frame counts as the first; the next different frame then shows playback. Each of the two
  // waits can take up to its own timeout.
  const auto first = WaitForFrame([](int) { return true; }, kStartTimeout);
  if (!first) return std::nullopt;
  return WaitForChangeFrom(*first);
}

::testing::AssertionResult ViewerTest::PaceToZero() {
  const Rect picture = ratio_ == 1 ? kVisibleArea : DeviceArea(kVisibleArea, ratio_);
  // The picture's top-left pixel, in device pixels relative to the window.
  x_->MovePointer(window_, picture.x, picture.y);
  if (x_->AnswersPing(window_, kAnswerTimeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the program does not answer after the pointer's move";
}

std::optional<int> ViewerTest::WaitForStanding(milliseconds still, milliseconds timeout) {
  // `still` is the program's own processor time, not the clock's: it counts
  // or shows frames all the time it runs, so a program that a loaded
  // machine leaves waiting for a processor does not look like one that
  // stands. The clock only bounds a failing wait.
  const auto deadline = Clock::now() + timeout + 10 * still;
  std::optional<int> standing;
  milliseconds since{0};
  do {
    const auto program = StateOf(viewer_->Pid());
    if (!program) return std::nullopt;
    const auto frame = ReadFrame();
    // Any change, including to or from no frame, restarts the count from the current processor
    // time.
    if (frame != standing) {
      standing = frame;
      since = program->processorTime;
    } else if (standing && program->processorTime - since >= still) {
      return standing;
    }
  } while (Clock::now() < deadline);
  return std::nullopt;
}

std::optional<int> ViewerTest::WaitForChangeFrom(int from, milliseconds timeout) {
  return WaitForFrame([from](int frame) { return frame != from; }, timeout);
}

::testing::AssertionResult ViewerTest::TurnsTo(int direction, int changes) {
  constexpr std::size_t kLate = 2;
  FrameTrace trace = Trace(
      [&](const FrameTrace& t) {
        // Stops after changes + kLate + 1 distinct frames. For example, changes 10 gives 13 frames
        // and 12 steps, which leaves 10 steps after up to 2 late ones.
        return t.frames.size() > static_cast<std::size_t>(changes) + kLate;
      },
      milliseconds(10000));
  const std::vector<int> steps = trace.Steps();
  const auto goesNewWay = [direction](int step) {
    return direction > 0 ? step <= kMaxObservedStep : step >= kFrameCount - kMaxObservedStep;
  };
  std::size_t turn = 0;
  while (turn < steps.size() && !goesNewWay(steps[turn])) ++turn;
  // Fails when more than kLate steps come before the first step the new way.
  if (turn > kLate) return ::testing::AssertionFailure() << "it does not turn; " << trace;
  // Dropping the first `turn` frames leaves the frame where the turn starts at the front, so the
  // kept steps begin with the first new-way one.
  trace.frames.erase(trace.frames.begin(),
                     trace.frames.begin() + static_cast<std::ptrdiff_t>(turn));
  return RunsInDirection(trace, direction, changes);
}

std::optional<milliseconds> ViewerTest::ProcessorTimeAtEnd(milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto program = StateOf(viewer_->Pid());
    if (!program) return std::nullopt;
    // Only a zombie's time is final. Reaping the program removes its /proc entry and gives
    // nothing, which is why this must run before anything reaps it.
    if (program->ended) return program->processorTime;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(2));
  }
}

::testing::AssertionResult ViewerTest::ExitsWithStatus0(milliseconds timeout) {
  const auto status = viewer_->WaitForExit(timeout);
  if (!status) {
    return ::testing::AssertionFailure()
           << "the program still runs " << timeout.count() << " ms later";
  }
  // A death by signal and a nonzero exit code both fail, each described through
  // DescribeWaitStatus.
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    return ::testing::AssertionFailure()
           << "the program " << DescribeWaitStatus(*status) << "; stderr:\n"
           << viewer_->Stderr();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace wintest
