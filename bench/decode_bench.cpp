// Decoding the 24 built-in frames, the whole of the start-up work that grows
// with the pictures: once picture by picture on one thread, and the way the
// runtime does it when the window is built, spread over the cores. On X11
// the runtime decodes straight into the X server's pixmaps, at the screen's
// scale; those cases need a display (tests/window/with-xserver
// build/bench/decode_bench) and are skipped without one. The others decode
// into images of this process, as on any other platform.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

#include "forms/qt/decoded_picture.h"
#include "forms/qt/server_picture.h"

namespace {

std::vector<QString> FrameResources() {
  std::vector<QString> resources;
  for (int i = 0; i < 24; ++i) {
    resources.push_back(QStringLiteral(":/frames/frame%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
  }
  return resources;
}

void CheckDecoded(benchmark::State& state,
                  const std::vector<forms::qt::DecodedPictureRef>& pictures) {
  for (const auto& picture : pictures) {
    if (!picture || picture->image().isNull()) state.SkipWithError("a frame did not decode");
  }
}

void BM_DecodeAllOneThread(benchmark::State& state) {
  const std::vector<QString> resources = FrameResources();
  for (auto _ : state) {
    std::vector<forms::qt::DecodedPictureRef> pictures;
    // One resource per call keeps the runtime's decoder on this thread.
    for (const QString& resource : resources) {
      pictures.push_back(forms::qt::DecodePictures({&resource, 1}).front());
    }
    CheckDecoded(state, pictures);
    benchmark::DoNotOptimize(pictures.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(resources.size()));
}
BENCHMARK(BM_DecodeAllOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeAllParallel(benchmark::State& state) {
  const std::vector<QString> resources = FrameResources();
  for (auto _ : state) {
    const std::vector<forms::qt::DecodedPictureRef> pictures = forms::qt::DecodePictures(resources);
    CheckDecoded(state, pictures);
    benchmark::DoNotOptimize(pictures.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(resources.size()));
}
// Real time: the work runs on helper threads the benchmark's CPU clock
// does not see.
BENCHMARK(BM_DecodeAllParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Display {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  std::uint8_t depth = 0;
};

// The display's root window stands in for the surface: same screen, same depth.
const Display* ServerDisplay() {
  static const std::unique_ptr<Display> display = [] {
    auto found = std::make_unique<Display>();
    found->connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(found->connection) != 0) return std::unique_ptr<Display>();
    found->root = xcb_setup_roots_iterator(xcb_get_setup(found->connection)).data->root;
    const auto depth = forms::qt::x11::DirectDepth(found->connection, found->root);
    if (!depth) return std::unique_ptr<Display>();
    found->depth = *depth;
    return found;
  }();
  return display.get();
}

// The part of a frame the window shows.
constexpr QSize kVisible(1014, 734);

// The benchmark's argument is the screen's scale in thousandths: the
// frames are decoded that many times their size, and as much of them kept
// as the window shows at that scale.
void DecodeIntoServer(benchmark::State& state, bool oneThread) {
  const Display* display = ServerDisplay();
  if (display == nullptr) {
    state.SkipWithError("needs an X server with a 24-bit true-colour screen");
    return;
  }
  const double scale = static_cast<double>(state.range(0)) / 1000;
  const QSize keep = (QSizeF(kVisible) * scale).toSize();
  const std::vector<QString> resources = FrameResources();
  for (auto _ : state) {
    // Each call returns once the server has confirmed every picture.
    std::vector<forms::qt::x11::ServerPictureRef> pictures;
    if (oneThread) {
      for (const QString& resource : resources) {
        auto one = forms::qt::x11::DecodeToServer(display->connection, display->root,
                                                  display->depth, scale, keep, {&resource, 1});
        pictures.push_back(one.pictures.front());
      }
    } else {
      pictures = forms::qt::x11::DecodeToServer(display->connection, display->root, display->depth,
                                                scale, keep, resources)
                     .pictures;
    }
    for (const auto& picture : pictures) {
      if (!picture) state.SkipWithError("a frame did not reach the server");
    }
    state.PauseTiming();
    pictures.clear();  // frees the pixmaps
    xcb_flush(display->connection);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(resources.size()));
}

// Unscaled; 125 % and 200 %, whole eighths that the inverse transform
// makes; 110 dpi, which needs a resampling pass after it.
void Scales(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("scale_per_mille")->Arg(1000)->Arg(1250)->Arg(2000)->Arg(1146);
}

void BM_DecodeIntoServerOneThread(benchmark::State& state) { DecodeIntoServer(state, true); }
BENCHMARK(BM_DecodeIntoServerOneThread)
    ->Apply(Scales)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DecodeIntoServerParallel(benchmark::State& state) { DecodeIntoServer(state, false); }
BENCHMARK(BM_DecodeIntoServerParallel)->Apply(Scales)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Qt's JPEG reader is a plug-in, found through the application object.
  QCoreApplication application(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
