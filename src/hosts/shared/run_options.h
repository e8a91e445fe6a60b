#pragma once
// The modern options (those starting with "--") and what a run reports at its end.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/key_script.h"
#include "pc/pc.h"

namespace zentrova::hosts {

// How the window sends its pixels to the display: kAuto picks one for the video driver.
enum class PresentPath { kAuto, kSurface, kRenderer };

// --record and its settings.
struct RecordOptions {
  std::string path;        // empty: no recording; "-": raw frames on standard output
  std::optional<int> fps;  // pictures a second; else 50 for GIF, every 70 Hz frame otherwise
  int scale = 1;           // whole-number nearest scale
  bool aspect = false;     // stretched to 4:3 (320x240 for 320x200)
};

struct Journal;

struct RunOptions {
  // The front-end named by its flag (--window: "window"); empty: chosen by the program.
  std::string frontEnd;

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
  // --screensaver: the screensaver role on the front-end chosen: the keys belong to the saver (in
  // a terminal any key ends it) and the configuration is read but never written.
  bool screensaver = false;
  bool ScreensaverRole() const {
    return screensaver || root || windowId.has_value() || parentWindow.has_value();
  }

  // The window's, declared by it (hosts/window/window_options.h).
  bool fullscreen = false;
  std::optional<int> display;  // the display (counted from 0) that --fullscreen fills
  bool integerScale = false;
  PresentPath present = PresentPath::kAuto;
  // The screensaver role in a window of the saver's (--window-id, or the id in
  // XSCREENSAVER_WINDOW) or in the root window (--root).
  std::optional<uint64_t> windowId;
  bool root = false;

  // The Win32 window's, declared by it (hosts/win32/win32_options.h): the screensaver's preview
  // drawn as a child of this window.
  std::optional<uint64_t> parentWindow;

  // The terminal's, declared by it (hosts/terminal/terminal_options.h).
  int terminalColors = 0;  // 16, 256 or 24 (--colors truecolor); 0: the terminal's own
  int terminalFps = 60;

  // argv[0] and the system's own options, in order, for StartUp.
  std::vector<std::string> systemArgs;

  // --journal FILE: the run's journal is written there at its end (hosts/shared/journal.h).
  std::string journal;
  // --replay FILE, and the journal the program read from it before the run.
  std::string replayPath;
  std::shared_ptr<const Journal> replay;
  // --stats-log FILE: the run's pace appended there every second while it runs (empty: none).
  std::string statsLog;
  // The modern options given, by name, in order.
  std::vector<std::string> given;
};

// One modern option: --NAME, or --NAME VALUE (and --NAME=VALUE) when it takes a value. Each
// front-end declares the options only it carries out; the program puts them all in one table.
struct OptionRow {
  std::string_view name;   // without the dashes
  std::string_view value;  // its placeholder in --help ("N", "vga|ega"); empty: a flag
  std::string_view help;   // for --help, wrapped there
  // A value it takes: the tests give every row its example.
  std::string_view example;
  // Stores the option (`value` empty for a flag); false with a one-line message naming it.
  bool (*take)(RunOptions& options, std::string_view name, const std::string& value,
               std::string& error);
};
// Rows under a heading of --help.
struct OptionGroup {
  std::string_view title;
  std::vector<OptionRow> rows;
};
using OptionTable = std::vector<OptionGroup>;

// The options every front-end takes: the run's, the recording's, the screensaver role, --help
// and --version.
std::span<const OptionRow> CommonOptionRows();
// The `take` of a front-end's own flag: options.frontEnd becomes its name.
bool TakeFrontEnd(RunOptions& options, std::string_view name, const std::string& value,
                  std::string& error);
// The row of --NAME, or nullptr.
const OptionRow* FindOption(const OptionTable& table, std::string_view name);

// Splits argv into modern and system options by `table`. On a wrong modern option returns false
// with a one-line message naming it. --help and --version end the parse where they stand.
bool ParseRunOptions(int argc, const char* const* argv, const OptionTable& table,
                     RunOptions& options, std::string& error);
// A decimal number without a sign that fits 32 bits, as the options take them.
bool ParseUnsigned(const std::string& text, uint32_t& value);
// What --help prints: `table`'s options by group and a word on the system's own.
std::string HelpText(const OptionTable& table);

struct RunStats {
  int64_t micros = 0;   // the run's length on the host's clock
  uint64_t steps = 0;   // one-cell steps of the squares
  uint64_t frames = 0;  // frames presented
};
// "run 12.345 s, 1234.5 steps/s, 60.0 frames/s"
std::string FormatStats(const RunStats& stats);

}  // namespace zentrova::hosts
