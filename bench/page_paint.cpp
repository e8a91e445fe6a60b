// What the page's present does in C++ at each refresh while the animation runs at default
// settings (frames taken at 60 Hz from a seeded run on the virtual clock): the canvas painted and
// converted whole, as before the change finder, against the finder and the damage alone. Natively
// built; the page's WebAssembly runs the same code somewhat slower.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "hosts/shared/damage.h"
#include "hosts/web/page_canvas.h"
#include "refresh_frames.h"

namespace zentrova::hosts {
namespace {

// The canvas's box: 0 leaves the graphics picture at its own size, as on every page.
void BM_PagePaintWhole(benchmark::State& state) {
  const auto& frames = bench::RefreshFrames();
  PageCanvas canvas;
  size_t i = 0;
  for (auto _ : state) {
    canvas.Paint(*frames[i], {});
    benchmark::DoNotOptimize(canvas.rgba().data());
    if (++i == frames.size()) i = 0;
  }
}
BENCHMARK(BM_PagePaintWhole);

void BM_PagePaintDamage(benchmark::State& state) {
  const auto& frames = bench::RefreshFrames();
  PageCanvas canvas;
  canvas.Paint(*frames[0], {});
  Damage damage;
  size_t i = 1;
  const uint64_t converted = canvas.converted();
  int64_t pairs = 0;
  for (auto _ : state) {
    FindDamage(*frames[i - 1], {}, *frames[i], {}, damage);
    canvas.PaintDamage(*frames[i], {}, damage);
    benchmark::DoNotOptimize(canvas.rgba().data());
    ++pairs;
    if (++i == frames.size()) {
      i = 1;
      state.PauseTiming();
      canvas.Paint(*frames[0], {});
      state.ResumeTiming();
    }
  }
  state.counters["pixels"] =
      static_cast<double>(canvas.converted() - converted) / static_cast<double>(pairs);
}
BENCHMARK(BM_PagePaintDamage);

}  // namespace
}  // namespace zentrova::hosts
