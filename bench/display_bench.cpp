// One tick's display on the real X11 platform: hand the next frame to the
// surface and run one event-processing pass, which paints it and puts it on
// screen. Runs inside the window the runtime builds for the program, so it
// needs an X server:
//
//   tests/window/with-xserver build/bench/display_bench
//
// The benchmarks run from the form's Activate handler, where the program's
// own playback loop would run.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "forms/qt/application.h"
#include "forms/runtime.h"
#include "viewer/form1_layout.h"

namespace {

forms::Runtime* g_runtime = nullptr;
std::array<forms::PictureRef, 24> g_frames;

void BM_TickDisplay(benchmark::State& state) {
  std::size_t l = 0;
  for (auto _ : state) {
    l = (l + 1) % g_frames.size();
    // A different frame every time: showing the one already shown is free.
    if (!g_runtime->ShowPicture(g_frames[l])) state.SkipWithError("the surface refused a frame");
    g_runtime->DoEvents();
  }
  state.SetItemsProcessed(state.iterations());
}
// Real time: much of a tick is spent waiting for the X server.
BENCHMARK(BM_TickDisplay)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The pass alone, with nothing new to show: the floor under every tick.
void BM_IdlePass(benchmark::State& state) {
  for (auto _ : state) g_runtime->DoEvents();
}
BENCHMARK(BM_IdlePass)->Unit(benchmark::kMicrosecond)->UseRealTime();

class BenchForm final : public forms::FormEvents {
 public:
  explicit BenchForm(forms::Runtime& runtime) : runtime_(runtime) {}

  void Form_Activate() override {
    for (std::size_t i = 0; i < g_frames.size(); ++i) {
      g_frames[i] = runtime_.HolderPicture("Image" + std::to_string(i + 1));
    }
    g_runtime = &runtime_;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    runtime_.End();
  }
  // Input is not part of what is measured.
  void Picture1_Click() override {}
  void Picture1_DblClick() override {}
  void Picture1_KeyPress(const std::int16_t&) override {}
  void Picture1_MouseMove(const std::int16_t&, const std::int16_t&, const float&,
                          const float&) override {}

 private:
  forms::Runtime& runtime_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  return forms::qt::RunApplication(argc, argv, viewer::Form1Layout(), [](forms::Runtime& runtime) {
    return std::make_unique<BenchForm>(runtime);
  });
}
