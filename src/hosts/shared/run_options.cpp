/*
 * Turns the command line into a RunOptions by means of a table of rows, and prints the help and
 * the closing statistics. ParseRunOptions looks each "--" argument up with FindOption and calls
 * the row's take function, which checks the text and stores it; other arguments are kept in order
 * for the system. Rules that span several options wait for CheckRecording after the last argument,
 * because options may come in any order. HelpText prints from the same kind of table, so a row
 * added there is parsed and documented together. Failures travel as false plus a one-line message,
 * and the first one ends the parse.
 */
#include "hosts/shared/run_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "hosts/shared/key_script.h"
#include "hosts/shared/recording.h"

namespace zentrova::hosts {

// A leading sign is refused up front because strtoull accepts one and would wrap "-1" to a huge
// value. The text has to be consumed to its end, so "12x" and "0x10" fail, and 4294967296 fails as
// one above 32 bits. `value` is written only on success.
bool ParseUnsigned(const std::string& text, uint32_t& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  // strtoull sets errno on overflow but does not clear it, so an old error would otherwise be
  // taken for one of this call.
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size() || v > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

namespace {

// The range test also turns away what strtod reads as "inf" or "nan", since a NaN fails every
// comparison. Zero and 1e9 themselves are outside the range. `value` is overwritten even when the
// result is false, so callers pass a local.
bool ParseSeconds(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && value > 0 && value < 1e9;
}

// The rows' `take`s: each stores its option or names what is wrong with it.
bool TakeSeed(RunOptions& o, std::string_view, const std::string& value, std::string& error) {
  uint32_t seed = 0;
  if (!ParseUnsigned(value, seed)) {
    error = "--seed: bad number '" + value + "'";
    return false;
  }
  // The option is an optional, so a given seed of 0 stays distinct from no seed.
  o.seed = seed;
  return true;
}

bool TakeKeys(RunOptions& o, std::string_view, const std::string& value, std::string& error) {
  return ParseKeyScript(value, o.keys, error);
}

bool TakeRunFor(RunOptions& o, std::string_view, const std::string& value, std::string& error) {
  double seconds = 0;
  if (!ParseSeconds(value, seconds)) {
    error = "--run-for: bad number of seconds '" + value + "'";
    return false;
  }
  o.runFor = seconds;
  return true;
}

bool TakeDataDir(RunOptions& o, std::string_view, const std::string& value, std::string& error) {
  if (value.empty()) {
    error = "--data-dir: empty folder name";
    return false;
  }
  o.dataDir = value;
  return true;
}

// The match is exact and case-sensitive: "VGA" is an unknown adapter.
bool TakeAdapter(RunOptions& o, std::string_view, const std::string& value, std::string& error) {
  if (value == "vga") {
    o.adapter = pc::Adapter::kVga;
  } else if (value == "ega") {
    o.adapter = pc::Adapter::kEga;
  } else {
    error = "--adapter: unknown adapter '" + value + "' (vga or ega)";
    return false;
  }
  return true;
}

// The format is worked out here just to refuse a bad name early, then dropped; what is kept is the
// path, and CheckRecording derives the format from it again.
bool TakeRecord(RunOptions& o, std::string_view, const std::string& value, std::string& error) {
  RecordFormat format = RecordFormat::kGif;
  if (!RecordFormatOf(value, format, error)) return false;
  o.record.path = value;
  return true;
}

// Serves two rows: the name picks both the upper limit and the field, and any name but
// "record-fps" means the scale. The tighter limit for a GIF cannot be tested here, since --record
// may still follow on the command line.
bool TakeRecordNumber(RunOptions& o, std::string_view name, const std::string& value,
                      std::string& error) {
  const bool fps = name == "record-fps";
  const uint32_t most = fps ? pc::kRetraceHz : kMaxRecordScale;
  uint32_t number = 0;
  if (!ParseUnsigned(value, number) || number < 1 || number > most) {
    error = "--" + std::string(name) + ": bad number '" + value + "' (1 to " +
            std::to_string(most) + ")";
    return false;
  }
  if (fps) {
    o.record.fps = static_cast<int>(number);
  } else {
    o.record.scale = static_cast<int>(number);
  }
  return true;
}

// Serves --journal and --replay; any name other than "journal" stores into replayPath.
bool TakeJournalFile(RunOptions& o, std::string_view name, const std::string& value,
                     std::string& error) {
  if (value.empty()) {
    error = "--" + std::string(name) + ": empty file name";
    return false;
  }
  (name == "journal" ? o.journal : o.replayPath) = value;
  return true;
}

bool TakeStatsLog(RunOptions& o, std::string_view, const std::string& value, std::string& error) {
  if (value.empty()) {
    error = "--stats-log: empty file name";
    return false;
  }
  o.statsLog = value;
  return true;
}

// A flag stores true in the field its name picks.
bool TakeFlag(RunOptions& o, std::string_view name, const std::string&, std::string&) {
  (name == "stats"           ? o.stats
   : name == "record-aspect" ? o.record.aspect
   : name == "screensaver"   ? o.screensaver
   : name == "help"          ? o.help
                             : o.version) = true;
  return true;
}

// Each row lists name, placeholder, help, example and take function, in that order. An empty
// placeholder makes the row a flag. A new flag that uses TakeFlag needs its own arm there, because
// a name it does not list sets `version`.
constexpr OptionRow kCommonRows[] = {
    {"seed", "N", "start the random source from N: a run that repeats", "7", TakeSeed},
    {"keys", "SCRIPT",
     "type keys from a script: single characters, esc, enter, space, tab, backspace, up, down, "
     "left, right, f1..f12, alt+a..alt+z; +S waits S seconds; snap:FILE saves the screen (.png, "
     "and .txt in a text mode)",
     "g +1 snap:a.png esc", TakeKeys},
    {"run-for", "S", "end the run after S seconds, as Esc would", "2.5", TakeRunFor},
    {"data-dir", "DIR",
#ifdef _WIN32
     "keep the configuration and slot files in DIR (else in %ZENTROVA_HOME% or "
     "%APPDATA%\\zentrova)",
#else
     "keep the configuration and slot files in DIR (else in $ZENTROVA_HOME, "
     "$XDG_CONFIG_HOME/zentrova or ~/.config/zentrova)",
#endif
     "/tmp/zentrova", TakeDataDir},
    {"adapter", "vga|ega", "the emulated adapter; with ega the program refuses to run", "ega",
     TakeAdapter},
    {"stats", "",
     "at the end, one line on standard error: the run's length, steps and frames per second", "",
     TakeFlag},
    {"stats-log", "FILE",
     "every second of the run, one line appended to FILE: the seconds run and the steps so far "
     "(the pace of a long run, read while it runs)",
     "pace.txt", TakeStatsLog},
    {"record", "FILE",
     "record the screen: .gif, .webp (every frame, lossless), or - for raw frames on standard "
     "output",
     "-", TakeRecord},
    {"record-fps", "N", "pictures a second: GIF 1 to 50 (50), the others 1 to 70 (70: every frame)",
     "35", TakeRecordNumber},
    {"record-scale", "N", "scale the recording N times, 1 to 8", "2", TakeRecordNumber},
    {"record-aspect", "", "stretch the recording to 4:3 (320x240 for 320x200)", "", TakeFlag},
    {"journal", "FILE",
     "write the session's journal to FILE at the end: the seed, the calendar's start, the "
     "options and every key typed with its virtual time",
     "session.txt", TakeJournalFile},
    {"replay", "FILE",
     "play the journal FILE: the same run, the same keys at the same moments, the same end",
     "session.txt", TakeJournalFile},
    {"screensaver", "",
     "the screensaver role: keys are the saver's (in a terminal any key ends the run), the "
     "settings are read, never written",
     "", TakeFlag},
    {"help", "", "show this help", "", TakeFlag},
    {"version", "", "show the version", "", TakeFlag},
};

// The recording's settings go with a recording; a GIF shows at most kMaxGifFps pictures a second.
bool CheckRecording(const RunOptions& options, bool fpsGiven, bool settingGiven,
                    std::string& error) {
  // When both kinds of setting lack a recording, the message names --record-fps alone.
  if ((fpsGiven || settingGiven) && options.record.path.empty()) {
    error = std::string(fpsGiven ? "--record-fps" : "--record-scale or --record-aspect") +
            ": needs --record FILE";
    return false;
  }
  RecordFormat format = RecordFormat::kGif;
  // Dereferencing fps relies on fpsGiven being raised only after TakeRecordNumber has stored a
  // number. The format is looked up last, so a rate within the GIF limit skips it.
  if (fpsGiven && *options.record.fps > kMaxGifFps &&
      RecordFormatOf(options.record.path, format, error) && format == RecordFormat::kGif) {
    error =
        "--record-fps: a GIF shows at most " + std::to_string(kMaxGifFps) + " pictures a second";
    return false;
  }
  return true;
}

// `text` in lines of at most `width` characters, broken at spaces.
std::vector<std::string> Wrap(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t space = text.find(' ', at);
    const std::string_view word =
        text.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
    // The 1 counts the joining space: "hello" and "world" need 5 + 1 + 5 = 11, so they share a
    // line at width 11 and split at width 10. A word longer than the width is not cut; it gets a
    // line that overruns.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    if (space == std::string_view::npos) break;
    at = space + 1;
  }
  // Empty text never fills `line`, so it yields no lines at all, and HelpText has to cope with
  // that.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::span<const OptionRow> CommonOptionRows() {
  return kCommonRows;
}

// Each front-end flag overwrites the one before it, so the last on the command line wins.
bool TakeFrontEnd(RunOptions& options, std::string_view name, const std::string&, std::string&) {
  options.frontEnd = name;
  return true;
}

// Names must match in full, and the first row wins if two share a name. The result points into
// `table`, so it lasts only as long as the table's rows stay in place.
const OptionRow* FindOption(const OptionTable& table, std::string_view name) {
  for (const OptionGroup& group : table) {
    for (const OptionRow& row : group.rows) {
      if (row.name == name) return &row;
    }
  }
  return nullptr;
}

bool ParseRunOptions(int argc, const char* const* argv, const OptionTable& table,
                     RunOptions& options, std::string& error) {
  // Starting from the defaults drops anything the caller had set in `options` before the call.
  options = RunOptions{};
  bool fpsGiven = false;
  bool recordSettingGiven = false;
  // The system's arguments keep the shape of argv, with the program's name first, even if argc is
  // 0 or argv[0] is null.
  options.systemArgs.push_back(argc > 0 && argv[0] ? argv[0] : "zentrova");
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      options.systemArgs.push_back(arg);
      continue;
    }
    // "--name=value" and "--name value" both work for the options that take a value.
    std::string name = arg;
    // An absent value and an empty one differ: "--data-dir=" carries an empty value that reaches
    // TakeDataDir, while a bare "--data-dir" takes the next argument.
    std::optional<std::string> value;
    // The split is at the first '=', so "--record=a=b.gif" gives the value "a=b.gif".
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const OptionRow* row = FindOption(table, std::string_view(name).substr(2));
    if (row == nullptr) {
      error = "unknown option '" + arg + "'";
      return false;
    }
    // Even "--stats=" is refused, since its value is present though empty.
    if (row->value.empty() && value) {
      error = name + ": takes no value";
      return false;
    }
    if (!row->value.empty() && !value) {
      if (i + 1 >= argc) {
        error = name + ": missing value";
        return false;
      }
      // The next argument is taken whatever it looks like: "--seed --stats" passes "--stats" to
      // TakeSeed, which rejects it as a number.
      value = argv[++i];
    }
    if (!row->take(options, row->name, value.value_or(""), error)) return false;
    options.given.emplace_back(row->name);
    // Leaving here skips the remaining arguments and CheckRecording too, so "--record-fps 20
    // --help" succeeds without a --record.
    if (options.help || options.version) return true;
    fpsGiven |= row->name == "record-fps";
    recordSettingGiven |= row->name == "record-scale" || row->name == "record-aspect";
  }
  return CheckRecording(options, fpsGiven, recordSettingGiven, error);
}

std::string HelpText(const OptionTable& table) {
  // The option and its value in a column of their own; a longer one has the text below it.
  constexpr size_t kIndent = 2, kColumn = 18, kWidth = 79;
  // The help text starts at 2 + 18 + 1 = 21, which leaves 79 - 21 = 58 characters for each wrapped
  // line.
  constexpr size_t kTextAt = kIndent + kColumn + 1;
  std::string text = "Usage: zentrova [OPTION]... [SYSTEM OPTION]...\n";
  for (const OptionGroup& group : table) {
    text += "\n";
    for (const std::string& line : Wrap(group.title, kWidth)) text += line + "\n";
    for (const OptionRow& row : group.rows) {
      std::string option = "--" + std::string(row.name);
      if (!row.value.empty()) option += " " + std::string(row.value);
      std::string line = std::string(kIndent, ' ') + option;
      bool first = true;
      for (const std::string& words : Wrap(row.help, kWidth - kTextAt)) {
        // Every later line of the help, and the first one after an option wider than its column,
        // begins on a fresh line.
        if (!first || option.size() > kColumn) {
          text += line + "\n";
          line.clear();
        }
        // This only ever pads: `line` is either empty or the indent plus an option of at most 18
        // characters, 20 in all.
        line.resize(kTextAt, ' ');
        line += words;
        first = false;
      }
      // Writes the line still pending, which is the bare option when its help is empty.
      text += line + "\n";
    }
  }
  text +=
      "\nThe system's own options have no dashes and mix with these: dl, po, x, y, t, c,\n"
      "wi, md, vh, vs, xm, ym, as in dl20 x345 vsQ xm4; ? shows the system's own help.\n";
  return text;
}

// A run of no length reports rates of 0 instead of dividing by zero. For 2500000 micros, 500 steps
// and 150 frames the line reads "run 2.500 s, 200.0 steps/s, 60.0 frames/s".
std::string FormatStats(const RunStats& stats) {
  const double seconds = static_cast<double>(stats.micros) / 1e6;
  const double per = seconds > 0 ? 1.0 / seconds : 0.0;
  char line[160];
  std::snprintf(line, sizeof line, "run %.3f s, %.1f steps/s, %.1f frames/s", seconds,
                static_cast<double>(stats.steps) * per, static_cast<double>(stats.frames) * per);
  return line;
}

}  // namespace zentrova::hosts
