#pragma once
// The modern options (those starting with "--") and what a run reports at its end.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/shared/key_script.h"
#include "pc/pc.h"

namespace zentrova::hosts {

enum class HostKind { kAuto, kHeadless, kWindow, kTerminal };
// How the window sends its pixels to the display: kAuto picks one for the video driver.
enum class PresentPath { kAuto, kSurface, kRenderer };

// --record and its settings.
struct RecordOptions {
  std::string path;        // empty: no recording; "-": raw frames on standard output
  std::optional<int> fps;  // pictures a second; else 50 for GIF, every 70 Hz frame otherwise
  int scale = 1;           // whole-number nearest scale
  bool aspect = false;     // stretched to 4:3 (320x240 for 320x200)
};

struct RunOptions {
  HostKind host = HostKind::kAuto;
  bool fullscreen = false;
  bool integerScale = false;
  PresentPath present = PresentPath::kAuto;
  bool stats = false;
  std::optional<uint32_t> seed;
  std::vector<ScriptStep> keys;  // the --keys script, parsed once with the options
  std::optional<double> runFor;  // seconds of the host's clock
  std::optional<std::string> dataDir;
  pc::Adapter adapter = pc::Adapter::kVga;
  // --help, --version: print and end with status 0; the PC is never started.
  bool help = false;
  bool version = false;
  RecordOptions record;
  // The screensaver role: draw into a window of the saver's (--window-id, or the id in
  // XSCREENSAVER_WINDOW) or into the root window (--root); the keys belong to the saver, and
  // the configuration is read but never written.
  // --screensaver alone: the role on the front-end chosen (in a terminal any key ends it).
  std::optional<uint64_t> windowId;
  bool root = false;
  bool screensaver = false;
  bool ScreensaverRole() const { return screensaver || root || windowId.has_value(); }
  // --display N: the display (counted from 0) that --fullscreen fills.
  std::optional<int> display;
  // argv[0] and the system's own options, in order, for StartUp.
  std::vector<std::string> systemArgs;
};

// Splits argv into modern and system options. On a wrong modern option returns false with a
// one-line message naming it. --help and --version end the parse where they stand.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error);
// What --help prints: the modern options and a word on the system's own.
std::string HelpText();
// An X window id as XSCREENSAVER_WINDOW and --window-id give it: decimal, or hex after 0x.
std::optional<uint64_t> ParseWindowId(const std::string& text);

struct RunStats {
  int64_t micros = 0;   // the run's length on the host's clock
  uint64_t steps = 0;   // one-cell steps of the squares
  uint64_t frames = 0;  // frames presented
};
// "run 12.345 s, 1234.5 steps/s, 60.0 frames/s"
std::string FormatStats(const RunStats& stats);

}  // namespace zentrova::hosts
