#include "hosts/shared/run_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "hosts/shared/key_script.h"
#include "hosts/shared/recording.h"

namespace zentrova::hosts {

namespace {

bool ParseUnsigned(const std::string& text, uint32_t& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size() || v > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

bool ParseSeconds(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && value > 0 && value < 1e9;
}

}  // namespace

std::optional<uint64_t> ParseWindowId(const std::string& text) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  for (const char c : digits) {
    const bool ok =
        (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!ok) return std::nullopt;
  }
  errno = 0;
  const unsigned long long id = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  // 0 is no window; X ids have 29 bits.
  if (errno != 0 || id == 0 || id > 0x1FFFFFFFull) return std::nullopt;
  return id;
}

bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error) {
  options = RunOptions{};
  bool fpsGiven = false;
  bool recordSettingGiven = false;
  options.systemArgs.push_back(argc > 0 && argv[0] ? argv[0] : "zentrova");
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      options.systemArgs.push_back(arg);
      continue;
    }
    // "--name=value" and "--name value" both work for the options that take a value.
    std::string name = arg;
    std::optional<std::string> value;
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    auto takeValue = [&]() -> bool {
      if (value) return true;
      if (i + 1 >= argc) {
        error = name + ": missing value";
        return false;
      }
      value = argv[++i];
      return true;
    };
    auto noValue = [&]() -> bool {
      if (!value) return true;
      error = name + ": takes no value";
      return false;
    };
    if (name == "--help" || name == "--version") {
      if (!noValue()) return false;
      (name == "--help" ? options.help : options.version) = true;
      return true;
    } else if (name == "--headless" || name == "--window" || name == "--terminal") {
      if (!noValue()) return false;
      options.host = name == "--headless" ? HostKind::kHeadless
                     : name == "--window" ? HostKind::kWindow
                                          : HostKind::kTerminal;
    } else if (name == "--fullscreen") {
      if (!noValue()) return false;
      options.fullscreen = true;
    } else if (name == "--integer-scale") {
      if (!noValue()) return false;
      options.integerScale = true;
    } else if (name == "--present") {
      if (!takeValue()) return false;
      if (*value == "surface") {
        options.present = PresentPath::kSurface;
      } else if (*value == "renderer") {
        options.present = PresentPath::kRenderer;
      } else {
        error = "--present: unknown path '" + *value + "' (surface or renderer)";
        return false;
      }
    } else if (name == "--stats") {
      if (!noValue()) return false;
      options.stats = true;
    } else if (name == "--seed") {
      uint32_t seed = 0;
      if (!takeValue()) return false;
      if (!ParseUnsigned(*value, seed)) {
        error = "--seed: bad number '" + *value + "'";
        return false;
      }
      options.seed = seed;
    } else if (name == "--keys") {
      if (!takeValue()) return false;
      if (!ParseKeyScript(*value, options.keys, error)) return false;
    } else if (name == "--run-for") {
      double seconds = 0;
      if (!takeValue()) return false;
      if (!ParseSeconds(*value, seconds)) {
        error = "--run-for: bad number of seconds '" + *value + "'";
        return false;
      }
      options.runFor = seconds;
    } else if (name == "--data-dir") {
      if (!takeValue()) return false;
      if (value->empty()) {
        error = "--data-dir: empty folder name";
        return false;
      }
      options.dataDir = *value;
    } else if (name == "--adapter") {
      if (!takeValue()) return false;
      if (*value == "vga") {
        options.adapter = pc::Adapter::kVga;
      } else if (*value == "ega") {
        options.adapter = pc::Adapter::kEga;
      } else {
        error = "--adapter: unknown adapter '" + *value + "' (vga or ega)";
        return false;
      }
    } else if (name == "--root" || name == "--screensaver") {
      if (!noValue()) return false;
      (name == "--root" ? options.root : options.screensaver) = true;
    } else if (name == "--window-id") {
      if (!takeValue()) return false;
      options.windowId = ParseWindowId(*value);
      if (!options.windowId) {
        error = "--window-id: bad window id '" + *value + "'";
        return false;
      }
    } else if (name == "--display") {
      uint32_t number = 0;
      if (!takeValue()) return false;
      if (!ParseUnsigned(*value, number) || number > 63) {
        error = "--display: bad display number '" + *value + "' (0 for the first)";
        return false;
      }
      options.display = static_cast<int>(number);
    } else if (name == "--record") {
      if (!takeValue()) return false;
      RecordFormat format = RecordFormat::kGif;
      if (!RecordFormatOf(*value, format, error)) return false;
      options.record.path = *value;
    } else if (name == "--record-fps" || name == "--record-scale") {
      uint32_t number = 0;
      if (!takeValue()) return false;
      const bool fps = name == "--record-fps";
      const uint32_t most = fps ? pc::kRetraceHz : kMaxRecordScale;
      if (!ParseUnsigned(*value, number) || number < 1 || number > most) {
        error = name + ": bad number '" + *value + "' (1 to " + std::to_string(most) + ")";
        return false;
      }
      if (fps) {
        options.record.fps = static_cast<int>(number);
        fpsGiven = true;
      } else {
        options.record.scale = static_cast<int>(number);
        recordSettingGiven = true;
      }
    } else if (name == "--record-aspect") {
      if (!noValue()) return false;
      options.record.aspect = true;
      recordSettingGiven = true;
    } else {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }
  if ((fpsGiven || recordSettingGiven) && options.record.path.empty()) {
    error = std::string(fpsGiven ? "--record-fps" : "--record-scale or --record-aspect") +
            ": needs --record FILE";
    return false;
  }
  RecordFormat format = RecordFormat::kGif;
  if (fpsGiven && *options.record.fps > kMaxGifFps &&
      RecordFormatOf(options.record.path, format, error) && format == RecordFormat::kGif) {
    error =
        "--record-fps: a GIF shows at most " + std::to_string(kMaxGifFps) + " pictures a second";
    return false;
  }
  return true;
}

std::string HelpText() {
  struct Line {
    const char* option;
    const char* text;
  };
  static constexpr Line kLines[] = {
      {"--window", "show the program in a window"},
      {"--terminal", "show it in the terminal"},
      {"--headless", "no display; a virtual clock, as fast as the CPU allows"},
      {"", "(none of the three: the window when there is a display,"},
      {"", "else the terminal)"},
      {"--fullscreen", "start the window full screen (Alt+Enter toggles)"},
      {"--display N", "the display --fullscreen fills, 0 for the first"},
      {"--integer-scale", "scale the window's picture by whole numbers only"},
      {"--present surface|renderer", ""},
      {"", "how the window sends what changed: to the X server"},
      {"", "(surface, the default on X11) or by SDL's renderer with"},
      {"", "vsync (the default elsewhere)"},
      {"--seed N", "start the random source from N: a run that repeats"},
      {"--keys SCRIPT", "type keys from a script: single characters, esc, enter,"},
      {"", "space, tab, backspace, up, down, left, right, f1..f12,"},
      {"", "alt+a..alt+z; +S waits S seconds; snap:FILE saves the"},
      {"", "screen (.png, and .txt in a text mode)"},
      {"--run-for S", "end the run after S seconds, as Esc would"},
      {"--data-dir DIR", "keep the configuration and slot files in DIR (else in"},
      {"", "$ZENTROVA_HOME, $XDG_CONFIG_HOME/zentrova or"},
      {"", "~/.config/zentrova)"},
      {"--adapter vga|ega", "the emulated adapter; with ega the program refuses to run"},
      {"--stats", "at the end, one line on standard error: the run's length,"},
      {"", "steps and frames per second"},
      {"--record FILE", "record the screen: .gif, .webp (every frame, lossless), or"},
      {"", "- for raw frames on standard output"},
      {"--record-fps N", "pictures a second: GIF 1 to 50 (50), the others 1 to 70"},
      {"", "(70: every frame)"},
      {"--record-scale N", "scale the recording N times, 1 to 8"},
      {"--record-aspect", "stretch the recording to 4:3 (320x240 for 320x200)"},
      {"--screensaver", "the screensaver role: keys are the saver's (in a terminal"},
      {"", "any key ends the run), the settings are read, never written"},
      {"--root", "screensaver: draw on the desktop's root window"},
      {"--window-id ID", "screensaver: draw into the X window ID (also taken from"},
      {"", "XSCREENSAVER_WINDOW)"},
      {"--help", "show this help"},
      {"--version", "show the version"},
  };
  std::string text = "Usage: zentrova [OPTION]... [SYSTEM OPTION]...\n\n";
  for (const Line& line : kLines) {
    char row[160];
    std::snprintf(row, sizeof row, "  %-18s %s\n", line.option, line.text);
    text += row;
  }
  text +=
      "\nThe system's own options have no dashes and mix with these: dl, po, x, y, t, c,\n"
      "wi, md, vh, vs, xm, ym, as in dl20 x345 vsQ xm4; ? shows the system's own help.\n";
  return text;
}

std::string FormatStats(const RunStats& stats) {
  const double seconds = static_cast<double>(stats.micros) / 1e6;
  const double per = seconds > 0 ? 1.0 / seconds : 0.0;
  char line[160];
  std::snprintf(line, sizeof line, "run %.3f s, %.1f steps/s, %.1f frames/s", seconds,
                static_cast<double>(stats.steps) * per, static_cast<double>(stats.frames) * per);
  return line;
}

}  // namespace zentrova::hosts
