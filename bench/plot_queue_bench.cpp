// Queue-and-flush throughput of the plot queue, in cells per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "hosts/headless/headless_host.h"
#include "pc/pc.h"
#include "render/plot_queue.h"
#include "state/state.h"

namespace zentrova {
namespace {

// The virtual clock of the headless host: sleeps and retrace waits jump, they never block.
using InstantHost = hosts::HeadlessHost;

void QueueAndFlush(benchmark::State& bench, bool text) {
  InstantHost host;
  pc::Pc machine(host);
  State s(machine);
  machine.SetVideoMode(text ? 3 : 0x13);
  s.scene.videoMode = static_cast<int16_t>(text ? 3 : 0x13);
  s.scene.screenWidth = static_cast<int16_t>(text ? 80 : 320);
  s.scene.screenHeight = static_cast<int16_t>(text ? 25 : 200);
  s.scene.plotCapacity = static_cast<int16_t>(text ? 5000 : 10000);
  const int batch = s.scene.plotCapacity;
  const int cells = text ? 2000 : 64000;
  // Scattered offsets, as the diagonal edges of mirrored diamonds give them.
  std::vector<uint16_t> offsets(batch);
  for (int i = 0; i < batch; ++i) offsets[i] = static_cast<uint16_t>((i * 7919L) % cells);
  uint8_t colour = 1;
  for (auto _ : bench) {
    for (int i = 0; i < batch; ++i) QueuePlot(s, offsets[i], colour);
    FlushPlotQueue(s);
    colour = static_cast<uint8_t>(colour % 15 + 1);
    benchmark::ClobberMemory();
  }
  bench.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(batch), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_QueueFlush13h(benchmark::State& bench) {
  QueueAndFlush(bench, false);
}
void BM_QueueFlushText(benchmark::State& bench) {
  QueueAndFlush(bench, true);
}

BENCHMARK(BM_QueueFlush13h);
BENCHMARK(BM_QueueFlushText);

}  // namespace
}  // namespace zentrova
