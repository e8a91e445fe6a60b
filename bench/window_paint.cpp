// What the window's surface path does at each refresh while the animation runs at default
// settings: frames taken at 60 Hz from a seeded run on the virtual clock, then the change finder
// and the canvas over each pair, with the rectangles and pixels a present sends beside the time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "hosts/shared/canvas.h"
#include "hosts/shared/damage.h"
#include "refresh_frames.h"

namespace zentrova::hosts {
namespace {

const std::vector<std::unique_ptr<pc::Frame>>& Frames() {
  return bench::RefreshFrames();
}

void BM_FindDamage(benchmark::State& state) {
  const auto& frames = Frames();
  Damage damage;
  size_t i = 1;
  double areas = 0;
  int64_t pairs = 0;
  for (auto _ : state) {
    FindDamage(*frames[i - 1], {}, *frames[i], {}, damage);
    benchmark::DoNotOptimize(damage.areas.data());
    areas += static_cast<double>(damage.areas.size());
    ++pairs;
    if (++i == frames.size()) i = 1;
  }
  state.counters["areas"] = areas / static_cast<double>(pairs);
}
BENCHMARK(BM_FindDamage);

// Finding and painting, and what a present sends: rectangles and pixels per refresh.
void BM_PaintDamage(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const auto& frames = Frames();
  Canvas canvas;
  canvas.Arrange(width, height, GridOf(*frames[0]), false);
  std::vector<uint32_t> out(static_cast<size_t>(width) * height);
  canvas.PaintWhole(*frames[0], {}, out.data(), width);
  Damage damage;
  std::vector<Rect> painted;
  size_t i = 1;
  double rects = 0;
  double pixels = 0;
  int64_t pairs = 0;
  for (auto _ : state) {
    FindDamage(*frames[i - 1], {}, *frames[i], {}, damage);
    painted.clear();
    canvas.PaintDamage(*frames[i], {}, damage, out.data(), width, painted);
    for (const Rect& r : painted) pixels += static_cast<double>(r.w) * r.h;
    rects += static_cast<double>(painted.size());
    ++pairs;
    if (++i == frames.size()) {
      i = 1;
      canvas.PaintWhole(*frames[0], {}, out.data(), width);
    }
  }
  state.counters["rects"] = rects / static_cast<double>(pairs);
  state.counters["pixels"] = pixels / static_cast<double>(pairs);
}
BENCHMARK(BM_PaintDamage)->Args({640, 480})->Args({1280, 960})->Args({1600, 1200});

}  // namespace
}  // namespace zentrova::hosts
