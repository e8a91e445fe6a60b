#pragma once
// Helpers shared by the tests: a PC on a virtual clock, and whole-program runs.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "pc/pc.h"
#include "state/state.h"

namespace zentrova::testing {

// The one virtual-clock host, with no script: sleeps jump, keys given with SetKeys are typed one
// at a look into an empty keyboard, a key wait with none left ends the run.
using VirtualHost = hosts::HeadlessHost;

// Keys typed as plain characters (scan code 0), for scripting a command's prompts.
inline std::vector<pc::KeyPair> Typed(const std::string& text) {
  std::vector<pc::KeyPair> keys;
  for (const char c : text) keys.push_back({static_cast<uint8_t>(c), 0});
  return keys;
}

// Red, green and blue of one palette entry.
using RGB = std::array<int, 3>;
inline RGB Entry(const Palette& p, int i) {
  return {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
}

// The DAC as the adapter holds it now.
inline Palette Dac(pc::Pc& pc) {
  Palette dac{};
  pc.ReadDac(dac.data());
  return dac;
}

// A PC and a state object on a virtual clock.
struct Machine {
  VirtualHost host;
  pc::Pc pc{host};
  State state{pc};
};

// Puts the machine into mode 13h (320x200) or text mode 3 (80x25) with the limits of that mode:
// maxSquares, plotCapacity, colorBase; no backdrop, mirrors 1 by 1, courtyards the full screen.
inline void UseDisplay(Machine& m, bool text) {
  State& s = m.state;
  m.pc.SetVideoMode(text ? 3 : 0x13);
  s.scene.videoMode = static_cast<int16_t>(text ? 3 : 0x13);
  s.scene.screenWidth = static_cast<int16_t>(text ? 80 : 320);
  s.scene.screenHeight = static_cast<int16_t>(text ? 25 : 200);
  s.scene.plotCapacity = static_cast<int16_t>(text ? 5000 : 10000);
  s.scene.maxSquares = static_cast<uint8_t>(text ? 4 : 7);
  if (s.scene.visibleSquares > s.scene.maxSquares) s.scene.visibleSquares = s.scene.maxSquares;
  for (int i = 0; i < 4; ++i) {
    s.squares[i].colorBase = static_cast<int16_t>(i * (text ? kTextBlock : kGraphicsBlock));
  }
  s.scene.backdrop = 0;
  s.scene.mirrorsX = 1;
  s.scene.mirrorsY = 1;
  for (Square& q : s.squares) {
    q.cellWidth = q.yardWidth = q.stepX = s.scene.screenWidth;
    q.cellHeight = q.yardHeight = q.stepY = s.scene.screenHeight;
  }
}

// The bytes of the surface in force: 64000 pixels, or two bytes a text cell.
inline std::vector<uint8_t> Surface(Machine& m) {
  const State& s = m.state;
  if (!s.TextMode()) return {m.pc.GraphicsMemory(), m.pc.GraphicsMemory() + 64000};
  const int bytes = 2 * s.scene.screenWidth * s.scene.screenHeight;
  return {m.pc.TextMemory(), m.pc.TextMemory() + bytes};
}

// A seed after which the first Random() answers `value`.
inline uint32_t SeedGiving(pc::Pc& pc, int value) {
  for (uint32_t seed = 0;; ++seed) {
    pc.SeedRandom(seed);
    if (pc.Random() == value) {
      pc.SeedRandom(seed);
      return seed;
    }
  }
}

}  // namespace zentrova::testing

#include <map>
#include <memory>

#include "app/run_system.h"
#include "hosts/shared/run_options.h"

namespace zentrova::testing {

// A whole program run on the headless host, in-process. `snap:NAME` tokens of the key script
// are kept in `snaps` under NAME instead of being written to files.
struct ProgramRun {
  int status = -1;
  std::string out;  // what the console echoed to standard output (UTF-8)
  std::map<std::string, pc::Frame> snaps;
  pc::Frame last;  // the screen at the end of the run
  hosts::RunStats stats;
  std::unique_ptr<hosts::HeadlessHost> host;
  app::Session session;  // the PC and the state as the run left them
  State& state() { return *session.state; }
};

// args: modern and system options as on the command line, without the program name. Unless
// args give --data-dir, the run uses a fresh empty data folder of its own.
std::unique_ptr<ProgramRun> RunProgram(const std::vector<std::string>& args);

// The options the program takes from `args` (without the program name); a failure to parse them
// fails the test.
hosts::RunOptions ParsedOptions(const std::vector<std::string>& args);

// A fresh empty folder under the test temp directory.
std::string FreshFolder(const std::string& name);

// A file's bytes ("" or none when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);
std::vector<uint8_t> FileBytes(const std::filesystem::path& path);

// Tests that work in a fresh current folder of their own (the pictures live in the current
// folder), given back to the folder before at the end.
class InFreshFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(FreshFolder("cwd"));
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// While it lives, every write past `bytes` fails as on a full disk (for root as well), without
// the signal that would end the test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace zentrova::testing
