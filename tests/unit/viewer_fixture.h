// Shared set-up for the viewer's tests: a Form1 wired to the scripted runtime.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/fake_runtime.h"
#include "viewer/form1.h"
#include "viewer/playback.h"

namespace viewer {

inline void PrintTo(const PlaybackState& s, std::ostream* os) {
  *os << "{n=" << s.n << ", m=" << s.m << ", mm=" << s.mm << "}";
}

}  // namespace viewer

namespace viewer::testing {

using forms::fake::Click;
using forms::fake::DblClick;
using forms::fake::FakeRuntime;
using forms::fake::Key;
using forms::fake::Move;

// Loading makes 23 passes; the pass of tick t (counted from 1) is 23 + t, and
// what it handles is acted on by tick t + 1.
inline constexpr int kLoadingPasses = 23;
constexpr int PassAfterTick(int tick) { return kLoadingPasses + tick; }

// Names parameterised cases after their `name` field.
struct ParamName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return info.param.name;
  }
};

inline Key KeyOf(char c) { return Key{static_cast<std::int16_t>(c)}; }
inline constexpr Key kEscKey{27};

class ViewerTest : public ::testing::Test {
 protected:
  ViewerTest() { runtime.Attach(form); }

  PlaybackState State() const { return {form.n, form.m, form.mm}; }
  void SetState(PlaybackState s) {
    form.n = s.n;
    form.m = s.m;
    form.mm = s.mm;
  }

  // Fills the frame table directly, for tests that drive single ticks.
  void Load() {
    form.LoadFrames();
    form.k = 0;  // keep the busy count short
  }
  int ShownNow() const { return FakeRuntime::FrameOf(runtime.shown().get()); }
  int TickAndShow() {
    form.Tick();
    return ShownNow();
  }

  // Plays the program until `ticks` ticks have run their pass.
  FakeRuntime::Outcome RunTicks(int ticks) {
    runtime.StopAfterPass(PassAfterTick(ticks));
    return runtime.Run();
  }
  // The frames shown by the ticks (the loading display left out).
  std::vector<int> TickFrames() const {
    std::vector<int> shown = runtime.ShownFrames();
    if (!shown.empty()) shown.erase(shown.begin());
    return shown;
  }

  FakeRuntime runtime;
  Form1 form{runtime};
};

}  // namespace viewer::testing
