// A long run at zero pause under steady input: does the program, or the X
// server on its behalf, keep taking memory? Samples the resident memory of
// both once a second and compares the end of the run with its fifth second,
// after start-up has settled.
//
//   soak [--seconds N]      (run it through bench/soak/run)
//
// Needs XSERVER_PID, the process id of the X server named by DISPLAY, so that
// the server measured is one that serves this run alone.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/proc_status.h"
#include "child_process.h"
#include "frames.h"
#include "x11_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using wintest::ChildProcess;
using wintest::WindowId;
using wintest::XSession;

constexpr int kSettleSeconds = 5;
constexpr double kAllowedGrowthPercent = 2.0;

// The inner area's edge rows and columns, in client coordinates: X or Y is
// 0 there, so a move keeps the pace count at 0, one iteration per tick.
constexpr int kInnerLeft = 2;
constexpr int kInnerTop = 2;
constexpr int kInnerRight = 1015;
constexpr int kInnerBottom = 735;  // the last row the window shows

// Keys that keep the animation running, so that every tick draws a frame,
// and keys that steer nothing.
constexpr std::array kKeys = {"minus",  "plus", "comma",  "KP_Subtract",
                              "KP_Add", "a",    "Return", "Left"};

std::optional<long> ResidentKilobytes(pid_t pid) { return bench::StatusKib(pid, "VmRSS"); }

double GrowthPercent(long from, long to) {
  return 100.0 * static_cast<double>(to - from) / static_cast<double>(from);
}

struct Sample {
  int second = 0;
  long viewer = 0;
  long server = 0;
};

// Of `reads` reads of the picture taken 5 ms apart, how many differ from
// the read before: nearly all at zero pause, a few at the start-up pace.
int ChangedReads(XSession& x, WindowId window, int reads) {
  wintest::Pixels previous = x.Read(window, wintest::kVisibleArea);
  int changed = 0;
  for (int i = 0; i < reads; ++i) {
    wintest::Pixels pixels = x.Read(window, wintest::kVisibleArea);
    if (pixels.rgb != previous.rgb) ++changed;
    previous = std::move(pixels);
    std::this_thread::sleep_for(milliseconds(5));
  }
  return changed;
}

int Soak(int seconds) {
  const char* serverPid = std::getenv("XSERVER_PID");
  if (serverPid == nullptr || std::atoi(serverPid) <= 0) {
    std::fprintf(stderr, "soak: XSERVER_PID is not set; run it through bench/soak/run\n");
    return 2;
  }
  const auto server = static_cast<pid_t>(std::atoi(serverPid));

  XSession x;
  x.ParkPointer();
  ChildProcess viewer({H12_VIEWER_PATH}, {}, {"QT_QPA_PLATFORM=xcb"});
  const auto window = x.WaitForClientWindow(viewer.Pid(), milliseconds(15000));
  if (!window) {
    std::fprintf(stderr, "soak: no window of the program appeared\n%s", viewer.Stderr().c_str());
    return 1;
  }
  // Loading ends within a second; then the pointer sets the pace to zero.
  std::this_thread::sleep_for(milliseconds(1000));
  x.MovePointer(*window, kInnerLeft, kInnerTop);

  std::mt19937 random(7);
  const auto along = [&](int from, int to) {
    return std::uniform_int_distribution<int>(from, to)(random);
  };
  std::vector<Sample> samples;
  long moves = 0;
  long keys = 0;
  const auto start = Clock::now();
  for (int step = 0;; ++step) {
    const auto elapsed = Clock::now() - start;
    const int second =
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    if (samples.empty() || second > samples.back().second) {
      const auto viewerKb = ResidentKilobytes(viewer.Pid());
      const auto serverKb = ResidentKilobytes(server);
      if (!viewerKb || !serverKb || !viewer.Running()) {
        std::fprintf(stderr, "soak: the %s ended at second %d\n%s",
                     viewerKb ? "X server" : "program", second, viewer.Stderr().c_str());
        return 1;
      }
      samples.push_back({second, *viewerKb, *serverKb});
      std::printf("%4d s  program %7ld kB  X server %7ld kB\n", second, *viewerKb, *serverKb);
      std::fflush(stdout);
      if (second >= seconds) break;
    }
    if (step % 2 == 0) {
      x.MovePointer(*window, along(kInnerLeft, kInnerRight), kInnerTop);
    } else {
      x.MovePointer(*window, kInnerLeft, along(kInnerTop, kInnerBottom));
    }
    ++moves;
    if (step % 5 == 0) {
      x.TypeKey(kKeys[static_cast<std::size_t>(along(0, static_cast<int>(kKeys.size()) - 1))]);
      ++keys;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }

  const int reads = 100;
  const int changed = ChangedReads(x, *window, reads);
  x.TypeKey("Escape");
  const auto status = viewer.WaitForExit(milliseconds(5000));

  // A loaded machine may skip a second now and then.
  const Sample& settled = *std::find_if(samples.begin(), samples.end(), [](const Sample& sample) {
    return sample.second >= kSettleSeconds;
  });
  const Sample& last = samples.back();
  long viewerPeak = 0;
  long serverPeak = 0;
  for (const Sample& sample : samples) {
    if (sample.second < kSettleSeconds) continue;
    viewerPeak = std::max(viewerPeak, sample.viewer);
    serverPeak = std::max(serverPeak, sample.server);
  }
  const double viewerGrowth = GrowthPercent(settled.viewer, last.viewer);
  const double serverGrowth = GrowthPercent(settled.server, last.server);
  std::printf("\ninput: %ld pointer moves on the inner area's top row and left column, %ld keys\n",
              moves, keys);
  std::printf("zero pause: %d of %d reads of the window, 5 ms apart, found a new frame\n", changed,
              reads);
  std::printf("program:  %ld kB at %d s, %ld kB at %d s (%+.2f%%), peak %ld kB\n", settled.viewer,
              settled.second, last.viewer, last.second, viewerGrowth, viewerPeak);
  std::printf("X server: %ld kB at %d s, %ld kB at %d s (%+.2f%%), peak %ld kB\n", settled.server,
              settled.second, last.server, last.second, serverGrowth, serverPeak);
  std::printf("Esc: the program %s\n",
              status ? wintest::DescribeWaitStatus(*status).c_str() : "did not end");

  bool ok = true;
  if (viewerGrowth >= kAllowedGrowthPercent || serverGrowth >= kAllowedGrowthPercent) {
    std::printf("FAIL: memory grew by %.0f%% or more\n", kAllowedGrowthPercent);
    ok = false;
  }
  // Half is far above what the start-up pace gives; below it the run did
  // not test what it claims.
  if (changed < reads / 2) {
    std::printf("FAIL: the animation was not at zero pause\n");
    ok = false;
  }
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    std::printf("FAIL: the program did not end cleanly on Esc\n");
    ok = false;
  }
  if (ok) std::printf("PASS: growth below %.0f%% for both\n", kAllowedGrowthPercent);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: soak [--seconds N]\n");
      return 2;
    }
  }
  if (seconds <= kSettleSeconds) {
    std::fprintf(stderr, "soak: --seconds must be more than %d\n", kSettleSeconds);
    return 2;
  }
  try {
    return Soak(seconds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "soak: %s\n", error.what());
    return 1;
  }
}
