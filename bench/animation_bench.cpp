// The main loop's path (StepSquare, RedrawStep, CheckArrival) at the default scene, against a
// full redraw after every step and against a bare table-lookup loop over the same cells.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "pc/pc.h"
#include "render/plot_queue.h"
#include "render/shapes.h"
#include "scene/layout.h"
#include "scene/motion.h"
#include "state/state.h"

namespace zentrova {
namespace {

// The virtual clock of the headless host: sleeps and retrace waits jump, they never block.
using InstantHost = hosts::HeadlessHost;

// The default scene (diamonds of width 61, stepDelay 0, mode '1'), laid out and drawn.
// Text modes show four squares, shrunk by the layout to what fits 80 x 25.
struct Rig {
  InstantHost host;
  pc::Pc machine{host};
  State s{machine};

  Rig(bool text, int mirrorsX, int mirrorsY) {
    machine.SetVideoMode(text ? 3 : 0x13);
    Scene& sc = s.scene;
    sc.videoMode = static_cast<int16_t>(text ? 3 : 0x13);
    sc.screenWidth = static_cast<int16_t>(text ? 80 : 320);
    sc.screenHeight = static_cast<int16_t>(text ? 25 : 200);
    sc.plotCapacity = static_cast<int16_t>(text ? 5000 : 10000);
    sc.maxSquares = sc.visibleSquares = static_cast<uint8_t>(text ? 4 : 7);
    for (int i = 0; i < 4; ++i) {
      s.squares[i].colorBase = static_cast<int16_t>(i * (text ? kTextBlock : kGraphicsBlock));
    }
    sc.backdrop = 0;
    sc.stepDelay = 0;
    SetMirrorsX(s, mirrorsX);
    SetMirrorsY(s, mirrorsY);
    ComputeMirrorCells(s);
    EnsureLayoutFits(s);
    ComputeShapeGeometry(s);
    machine.SeedRandom(1);
    PlaceSquares(s);
    ClearScreen(s);
    DrawAllSquares(s);
  }

  // Cells a step of square i plots, both edges and every mirror copy: none when StepSquare did
  // not move it (a leg of length 0).
  int StepCells(int i) const {
    const Square& q = s.squares[i];
    if ((q.movedDown | q.movedUp | q.movedLeft | q.movedRight) == 0) return 0;
    const int edge = q.kind != '1' ? q.span : q.movedDown | q.movedUp ? q.width : q.height;
    return 2 * edge * s.scene.mirrorsX * s.scene.mirrorsY;
  }
};

// Runs `passes` turns of every square and answers the cells each step queued and wrote, in the
// order it queued them; empty when a step plotted other than StepCells says (the figures per cell
// would then be wrong).
std::vector<uint16_t> RecordSteps(Rig& rig, int passes) {
  State& s = rig.s;
  std::vector<uint16_t> cells;
  for (int pass = 0; pass < passes; ++pass) {
    for (int i = 0; i < s.scene.visibleSquares; ++i) {
      SelectSquare(s, i);
      StepSquare(s);
      const int expected = rig.StepCells(i);
      // The flush leaves the batch in the queue's arrays; no offset on the surface is 0xFFFF.
      s.queue.addresses.fill(0xFFFF);
      RedrawStep(s);
      CheckArrival(s);
      int n = 0;
      while (n < kPlotQueueSize && s.queue.addresses[n] != 0xFFFF) ++n;
      if (n != expected) return {};
      cells.insert(cells.end(), s.queue.addresses.begin(), s.queue.addresses.begin() + n);
    }
  }
  return cells;
}

void Label(benchmark::State& bench, const Rig& rig) {
  bench.SetLabel((rig.s.TextMode() ? std::string("text ") : std::string("13h ")) +
                 std::to_string(rig.s.scene.mirrorsX) + "x" + std::to_string(rig.s.scene.mirrorsY) +
                 " width " + std::to_string(rig.s.squares[0].width));
}

void BM_MainLoopStep(benchmark::State& bench) {
  const bool text = bench.range(0) != 0;
  const int mirrorsX = static_cast<int>(bench.range(1)),
            mirrorsY = static_cast<int>(bench.range(2));
  {
    Rig twin(text, mirrorsX, mirrorsY);
    if (RecordSteps(twin, 200).empty()) {
      bench.SkipWithError("a step plotted other cells than counted");
      return;
    }
  }
  Rig rig(text, mirrorsX, mirrorsY);
  State& s = rig.s;
  int64_t steps = 0, cells = 0;
  for (auto _ : bench) {
    for (int i = 0; i < s.scene.visibleSquares; ++i) {
      SelectSquare(s, i);
      StepSquare(s);
      cells += rig.StepCells(i);
      RedrawStep(s);
      CheckArrival(s);
    }
    steps += s.scene.visibleSquares;
  }
  bench.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  bench.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
  bench.counters["ns/cell"] = benchmark::Counter(
      static_cast<double>(cells), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Label(bench, rig);
}

// The same steps, each followed by clearing and drawing the whole scene afresh.
void BM_FullRedrawStep(benchmark::State& bench) {
  Rig rig(bench.range(0) != 0, static_cast<int>(bench.range(1)), static_cast<int>(bench.range(2)));
  State& s = rig.s;
  int64_t steps = 0;
  int next = 0;
  for (auto _ : bench) {
    SelectSquare(s, next);
    StepSquare(s);
    Square& q = s.square();
    q.movedDown = q.movedUp = q.movedLeft = q.movedRight = 0;
    CheckArrival(s);
    next = (next + 1) % s.scene.visibleSquares;
    // DrawAllSquares draws the anchors; the drawing at the current places needs them there.
    std::array<Square, kSquareCount> legs = s.squares;
    for (Square& p : s.squares) {
      p.anchorLeft = p.left, p.anchorTop = p.top, p.anchorRight = p.right;
      p.anchorBottom = p.bottom;
    }
    ClearScreen(s);
    DrawAllSquares(s);
    s.squares = legs;
    ++steps;
  }
  bench.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  Label(bench, rig);
}

// buf[p] = table[buf[p]] over the cells the main-loop path plots, in the order it plots them.
void BM_ReferenceLookup(benchmark::State& bench) {
  Rig rig(bench.range(0) != 0, static_cast<int>(bench.range(1)), static_cast<int>(bench.range(2)));
  const std::vector<uint16_t> cells = RecordSteps(rig, 200);
  if (cells.empty()) {
    bench.SkipWithError("a step plotted other cells than counted");
    return;
  }
  std::vector<uint8_t> buf(65536, 128);
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i ^ 1);
  for (auto _ : bench) {
    for (uint16_t p : cells) buf[p] = table[buf[p]];
    benchmark::ClobberMemory();
  }
  bench.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells.size()),
                                                 benchmark::Counter::kIsIterationInvariantRate);
  bench.counters["ns/cell"] = benchmark::Counter(
      static_cast<double>(cells.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  Label(bench, rig);
}

void Scenes(benchmark::internal::Benchmark* b) {
  for (int text : {0, 1}) {
    b->Args({text, 1, 1});
    b->Args({text, 4, 2});
  }
}

BENCHMARK(BM_MainLoopStep)->Apply(Scenes);
BENCHMARK(BM_FullRedrawStep)->Apply(Scenes);
BENCHMARK(BM_ReferenceLookup)->Apply(Scenes);

}  // namespace
}  // namespace zentrova
