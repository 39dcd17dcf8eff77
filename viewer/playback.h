// The codes the command word n holds and the playback states the tick rules
// leave behind. The numbers are the values n holds, not labels: a tick adds
// n to the frame index while it runs forward, and a click saves and restores
// n as it is, so they must stay exactly these.
#pragma once

#include <cstdint>

namespace viewer {

// Codes of the command word n.
inline constexpr std::int16_t kStand = 0;
// One frame per tick, forward or (with m set) back.
inline constexpr std::int16_t kKeepRunning = 1;
// Two frames back on the tick that applies it, then one per tick.
inline constexpr std::int16_t kRunBackward = -1;
// Two frames forward on the tick that applies it, then one per tick.
inline constexpr std::int16_t kRunForward = 3;
// Stop; in the start-up run or standing, step one frame back first.
inline constexpr std::int16_t kStopStepBack = -2;
// Stop; in the start-up run or standing, step one frame forward first.
inline constexpr std::int16_t kStopStepForward = 2;

// n, m (1 while running backward) and mm (1 while running forward after a
// start-forward command) as every tick leaves them: one of the four states
// below.
struct PlaybackState {
  std::int16_t n = 0;
  std::int16_t m = 0;
  std::int16_t mm = 0;
  bool operator==(const PlaybackState&) const = default;
};
// The run the program starts with: forward, but a stop still steps.
inline constexpr PlaybackState kStartupRun{kKeepRunning, 0, 0};
inline constexpr PlaybackState kForwardRun{kKeepRunning, 0, 1};
inline constexpr PlaybackState kBackwardRun{kKeepRunning, 1, 0};
inline constexpr PlaybackState kStanding{kStand, 0, 0};

}  // namespace viewer
