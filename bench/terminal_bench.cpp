// What the terminal host writes: bytes a frame at the default settings in mode G, in mode D and
// paused, against a naive full repaint (every cell with its cursor move and both colours), and
// the display thread's time to compose and write a frame. The frames are those a 60 Hz display
// takes of a seeded headless run.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/run_system.h"
#include "hosts/shared/picture.h"
#include "hosts/headless/headless_host.h"
#include "hosts/terminal/kitty_image.h"
#include "hosts/terminal/screen.h"
#include "hosts/terminal/screen_writer.h"

namespace zentrova {
namespace {

constexpr int64_t kFrameMicros = 1'000'000 / 60;

// The headless host, with a 60 Hz display looking at the PC between the program's calls. While
// the PC waits nothing changes, so the frames of a wait are taken at its start.
class DisplayTapHost : public hosts::HeadlessHost {
 public:
  DisplayTapHost(std::vector<hosts::ScriptStep> script, int64_t fromMicros, int64_t toMicros)
      : HeadlessHost(std::move(script), std::nullopt), from_(fromMicros), to_(toMicros) {}

  bool WaitUntil(pc::Pc& pc, int64_t micros) override {
    Take(pc, micros);
    return HeadlessHost::WaitUntil(pc, micros);
  }
  bool Look(pc::Pc& pc) override {
    const bool going = HeadlessHost::Look(pc);
    Take(pc, Micros());
    return going;
  }
  bool WaitForKey(pc::Pc& pc) override {
    Take(pc, std::max(Micros(), player().DueAt()));
    return HeadlessHost::WaitForKey(pc);
  }
  std::vector<std::unique_ptr<pc::Frame>>& frames() { return frames_; }

 private:
  void Take(pc::Pc& pc, int64_t until) {
    while (next_ <= until) {
      if (next_ >= from_ && next_ < to_) {
        if (frames_.empty() || next_ > Micros()) {
          frames_.push_back(std::make_unique<pc::Frame>());
          pc.Snapshot(*frames_.back());
        } else {
          frames_.push_back(std::make_unique<pc::Frame>(*frames_.back()));
          pc.Snapshot(*frames_.back());
        }
      }
      next_ += kFrameMicros;
    }
  }
  int64_t from_;
  int64_t to_;
  int64_t next_ = 0;
  std::vector<std::unique_ptr<pc::Frame>> frames_;
};

// The frames of one seeded run from `fromSeconds` to `toSeconds`.
const std::vector<std::unique_ptr<pc::Frame>>& Frames(const std::string& keys, double fromSeconds,
                                                      double toSeconds) {
  static std::map<std::string, std::unique_ptr<DisplayTapHost>> runs;
  auto& host = runs[keys];
  if (!host) {
    std::vector<hosts::ScriptStep> script;
    std::string error;
    hosts::ParseKeyScript(keys, script, error);
    host =
        std::make_unique<DisplayTapHost>(std::move(script), static_cast<int64_t>(fromSeconds * 1e6),
                                         static_cast<int64_t>(toSeconds * 1e6));
    hosts::RunOptions options;
    options.seed = 7;
    options.dataDir = "/tmp/zentrova-terminal-bench";
    options.systemArgs = {"zentrova"};
    app::Session session = app::MakeSession(*host, options);
    hosts::RunStats stats;
    app::RunSession(session, *host, options, stats);
  }
  return host->frames();
}

// Every cell with a cursor move at each row's start and both colours: what a program that keeps
// nothing of the last frame writes.
size_t NaiveRepaint(const hosts::TermScreen& screen, hosts::ColorDepth depth) {
  hosts::TermScreen one;
  one.width = 1;
  one.height = 1;
  size_t bytes = 0;
  for (int row = 0; row < screen.height; ++row) {
    bytes += 4 + std::to_string(row + 1).size();  // ESC [ row H
    for (int column = 0; column < screen.width; ++column) {
      hosts::TermCell cell = screen.at(column, row);
      if (cell.foreground == hosts::kAnyColor) cell.foreground = cell.background;
      one.cells = {cell};
      hosts::ScreenWriter writer(depth, false);
      std::string out;
      writer.Write(one, out);
      bytes += out.size() - 4 /* ESC [ 0 m */ - 3 /* ESC [ H */;
    }
  }
  return bytes;
}

void TerminalFrames(benchmark::State& state, const std::string& keys, double fromSeconds,
                    double toSeconds, hosts::ColorDepth depth, bool picture = false) {
  const int columns = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  const auto& frames = Frames(keys, fromSeconds, toSeconds);
  if (frames.size() < 2) {
    state.SkipWithError("no frames");
    return;
  }
  size_t bytes = 0, naive = 0, first = 0, unchanged = 0, frameCount = 0;
  for (auto _ : state) {
    hosts::ScreenWriter writer(depth, true);
    hosts::KittyImage image;
    hosts::TermScreen screen;
    std::string out, overlay;
    bytes = naive = unchanged = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      hosts::ComposeScreen(*frames[i], hosts::BlinkPhaseAt(static_cast<int64_t>(i) * kFrameMicros),
                           depth, columns, rows, screen);
      overlay.clear();
      if (picture && frames[i]->graphics) {
        const hosts::CellRect place = hosts::FitGraphics(columns, rows);
        hosts::FillCells(screen, place, hosts::ReduceColor(0, depth));
        image.Show(*frames[i], place, overlay);
      }
      out.clear();
      writer.Write(screen, out, overlay);
      if (i == 0) {
        first = out.size();  // the whole screen: not part of the running figure
        continue;
      }
      bytes += out.size();
      unchanged += out.empty();
    }
    frameCount = frames.size() - 1;
    benchmark::DoNotOptimize(out);
  }
  hosts::TermScreen screen;
  for (size_t i = 1; i < frames.size(); ++i) {
    hosts::ComposeScreen(*frames[i], {}, depth, columns, rows, screen);
    naive += NaiveRepaint(screen, depth);
  }
  const double n = static_cast<double>(frameCount);
  state.counters["bytes/frame"] = static_cast<double>(bytes) / n;
  state.counters["naive/frame"] = static_cast<double>(naive) / n;
  state.counters["%naive"] = 100.0 * static_cast<double>(bytes) / static_cast<double>(naive);
  state.counters["first"] = static_cast<double>(first);
  state.counters["unchanged%"] = 100.0 * static_cast<double>(unchanged) / n;
  state.counters["frames"] = n;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (frameCount + 1)));
}

// Mode G, the default: five seconds of the animation after the first second.
void ModeG(benchmark::State& state) {
  TerminalFrames(state, "+7 esc", 1.0, 6.0, hosts::ColorDepth::kTrue);
}
void ModeG256(benchmark::State& state) {
  TerminalFrames(state, "+7 esc", 1.0, 6.0, hosts::ColorDepth::k256);
}
// Mode G as one picture (kitty's graphics protocol): a PNG each changed frame.
void ModeGPicture(benchmark::State& state) {
  TerminalFrames(state, "+7 esc", 1.0, 6.0, hosts::ColorDepth::kTrue, true);
}
// Mode D (80x25 text), five seconds from about a second after the switch (the script starts
// after start-up).
void ModeD(benchmark::State& state) {
  TerminalFrames(state, "+1 d +7 esc", 3.0, 8.0, hosts::ColorDepth::kTrue);
}
// Paused in mode G (Space, and the next key resumes): nothing changes, nothing is written.
void Paused(benchmark::State& state) {
  TerminalFrames(state, "+1 space +6 x esc", 2.5, 7.5, hosts::ColorDepth::kTrue);
}

BENCHMARK(ModeG)->Args({80, 50})->Args({200, 60})->Unit(benchmark::kMillisecond);
BENCHMARK(ModeG256)->Args({80, 50})->Args({200, 60})->Unit(benchmark::kMillisecond);
BENCHMARK(ModeGPicture)->Args({80, 50})->Args({200, 60})->Unit(benchmark::kMillisecond);
BENCHMARK(ModeD)->Args({80, 50})->Args({200, 60})->Unit(benchmark::kMillisecond);
BENCHMARK(Paused)->Args({80, 50})->Args({200, 60})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zentrova
