// The viewer's one window: its frame table, its player state and its event
// handlers. All behaviour lives here; the platform is reached only through
// the forms runtime interface.
#pragma once

#include <array>
#include <cstdint>

#include "forms/runtime.h"
#include "viewer/playback.h"

namespace viewer {

inline constexpr int kFrameCount = 24;

class Form1 final : public forms::FormEvents {
 public:
  explicit Form1(forms::Runtime& runtime) : runtime_(runtime) {}

  // Loads the frame table, then plays the frames without end. Leaves only
  // when a handler ends the program.
  void Form_Activate() override;

  void Picture1_Click() override;
  void Picture1_DblClick() override;
  void Picture1_KeyPress(const std::int16_t& KeyAscii) override;
  void Picture1_MouseMove(const std::int16_t& Button, const std::int16_t& Shift, const float& X,
                          const float& Y) override;

  // The pieces of Activate, in the order it runs them.
  void LoadFrames();
  void StartPlayback();
  void Tick();
  void Delay();

  // Player state. Every member reads 0 until it is first written.
  // k holds 1000000, 20000 or a single-precision product; a double keeps
  // each of them exactly.
  double k = 0;
  std::int16_t l = 0;   // index of the frame shown
  std::int16_t m = 0;   // 1 while running backward
  std::int16_t mm = 0;  // 1 while running forward after a start-forward command
  std::int16_t n = 0;   // command word: a code of viewer/playback.h
  std::int16_t n1 = 0;  // n, mm, m as they were when manual mode was entered
  std::int16_t mm1 = 0;
  std::int16_t m1 = 0;
  std::int16_t nm = 0;  // 0 run mode, 1 manual mode
  float yyy = 0;        // Y of the latest move handled in manual mode

  const std::array<forms::PictureRef, kFrameCount>& Frames() const { return frames; }
  // Iterations of Delay's count so far, for checking the pace.
  std::uint64_t IterationsCounted() const { return iterationsCounted_; }

 private:
  // The state a tick rule puts n, m and mm in.
  void Enter(const PlaybackState& state);
  // The window method, then the end of the program.
  [[noreturn]] void Quit();

  forms::Runtime& runtime_;
  std::array<forms::PictureRef, kFrameCount> frames;
  std::uint64_t iterationsCounted_ = 0;
};

}  // namespace viewer
