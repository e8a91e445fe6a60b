#include "refresh_frames.h"

#include <filesystem>
#include <string>

#include "app/options.h"
#include "app/run_system.h"
#include "hosts/headless/headless_host.h"
#include "pc/pc.h"

namespace zentrova::bench {
namespace {

constexpr int64_t kRefreshMicros = 1'000'000 / 60;
constexpr int64_t kFromMicros = 4'000'000;  // past the start-up screens
constexpr double kRunSeconds = 9;

// The headless host leaving a snapshot at each refresh, as the threaded host does for the
// display at the PC's next callback after the display asked.
class RefreshHost : public hosts::HeadlessHost {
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

}  // namespace

const std::vector<std::unique_ptr<pc::Frame>>& RefreshFrames() {
  static const auto frames = [] {
    const std::string dir =
        (std::filesystem::temp_directory_path() / "zentrova-refresh-frames").string();
    const char* argv[] = {"zentrova", "--headless", "--seed", "7", "--data-dir", dir.c_str()};
    hosts::RunOptions options;
    std::string error;
    app::ParseProgramOptions(6, argv, options, error);
    RefreshHost host;
    hosts::RunStats stats;
    app::RunSystem(host, options, stats);
    std::filesystem::remove_all(dir);
    return std::move(host.frames);
  }();
  return frames;
}

}  // namespace zentrova::bench
