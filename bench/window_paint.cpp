// What the window's surface path does at each refresh while the animation runs at default
// settings: frames taken at 60 Hz from a seeded run on the virtual clock, then the change finder
// and the canvas over each pair, with the rectangles and pixels a present sends beside the time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/run_system.h"
#include "hosts/common/damage.h"
#include "hosts/headless/headless_host.h"
#include "hosts/window/canvas.h"
#include "pc/pc.h"

namespace zentrova::hosts {
namespace {

constexpr int64_t kRefreshMicros = 1'000'000 / 60;
constexpr int64_t kFromMicros = 4'000'000;  // past the start-up screens
constexpr double kRunSeconds = 9;

// The headless host leaving a snapshot at each refresh, as the threaded host does for the
// display at the PC's next callback after the display asked.
class RefreshHost : public HeadlessHost {
 public:
  RefreshHost() : HeadlessHost({}, kRunSeconds) {}
  bool WaitUntil(pc::Pc& pc, int64_t micros) override {
    Take(pc);
    return HeadlessHost::WaitUntil(pc, micros);
  }
  bool Look(pc::Pc& pc) override {
    Take(pc);
    return HeadlessHost::Look(pc);
  }
  std::vector<std::unique_ptr<pc::Frame>> frames;

 private:
  void Take(pc::Pc& pc) {
    if (Micros() < next_) return;
    next_ = (Micros() / kRefreshMicros + 1) * kRefreshMicros;
    if (Micros() < kFromMicros) return;
    frames.push_back(std::make_unique<pc::Frame>());
    pc.Snapshot(*frames.back());
  }
  int64_t next_ = 0;
};

const std::vector<std::unique_ptr<pc::Frame>>& Frames() {
  static const auto frames = [] {
    const std::string dir =
        (std::filesystem::temp_directory_path() / "zentrova-window-damage-bench").string();
    const char* argv[] = {"zentrova", "--headless", "--seed", "7", "--data-dir", dir.c_str()};
    RunOptions options;
    std::string error;
    ParseRunOptions(6, argv, options, error);
    RefreshHost host;
    RunStats stats;
    app::RunSystem(host, options, stats);
    std::filesystem::remove_all(dir);
    return std::move(host.frames);
  }();
  return frames;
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
  canvas.Arrange(width, height, PictureSizeOf(*frames[0]), false);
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
