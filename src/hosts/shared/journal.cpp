/*
 * Turns a run's journal into text and back, and settles what a finished replay or recording has to
 * report. On the way out, JournalOf starts a journal from the run's options, FormatJournal lays it
 * out and WriteJournal puts it in place of the old file. On the way in, ReadJournal hands the
 * whole file to ParseJournal, which holds the lines to the order FormatJournal writes them in.
 * Keys pass both ways through one table of names, so a name written for a key reads back as that
 * same key.
 */
#include "hosts/shared/journal.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "pc/files.h"

namespace zentrova::hosts {

namespace {

// Compared with the whole line, so a trailing blank or another number at the end makes the file no
// journal.
constexpr std::string_view kHeader = "zentrova journal 1";
// CheckOption refuses other "--" names. JournalOf spells these names out itself, so one added
// there must be added here too, or the journal it writes cannot be read back.
constexpr std::string_view kKeptOptions[] = {"run-for", "adapter", "screensaver"};

// The names a script gives keys; a journal writes a key by its name when the name means exactly
// that key.
const std::map<std::pair<uint8_t, uint8_t>, std::string>& KeyNames() {
  // Built at the first call and shared from then on; the map goes from character and scan code to
  // name.
  static const std::map<std::pair<uint8_t, uint8_t>, std::string> names = [] {
    std::vector<std::string> candidates = {"esc", "enter",  "space",    "tab",    "backspace",
                                           "up",  "down",   "left",     "right",  "home",
                                           "end", "pageup", "pagedown", "insert", "delete"};
    for (int i = 1; i <= 12; ++i) candidates.push_back("f" + std::to_string(i));
    for (char c = 'a'; c <= 'z'; ++c) candidates.push_back(std::string("alt+") + c);
    for (int c = 33; c < 127; ++c) candidates.push_back(std::string(1, static_cast<char>(c)));
    std::map<std::pair<uint8_t, uint8_t>, std::string> map;
    // Each candidate goes through the script parser itself, so the table cannot disagree with what
    // --keys types. A name that fails to parse, or gives more than a single key step, is left out.
    for (const std::string& name : candidates) {
      std::vector<ScriptStep> steps;
      std::string error;
      // "+" alone is a key; a script reads "+S" as a pause only with a number after it.
      if (ParseKeyScript(name, steps, error) && steps.size() == 1 &&
          steps[0].kind == ScriptStep::Kind::kKey) {
        // try_emplace keeps the first name for a pair: where two candidates give the same key, the
        // one earlier in the list is written.
        map.try_emplace({steps[0].key.character, steps[0].key.scan}, name);
      }
    }
    return map;
  }();
  return names;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes both forms JournalKeyName writes. The hex form is told by its length and the colon in
// third place, which no name in the table has: "00:54" gives character 0 and scan code 84.
bool ParseKey(const std::string& token, pc::KeyPair& key) {
  if (token.size() == 5 && token[2] == ':') {
    const int d[4] = {HexDigit(token[0]), HexDigit(token[1]), HexDigit(token[3]),
                      HexDigit(token[4])};
    if (d[0] < 0 || d[1] < 0 || d[2] < 0 || d[3] < 0) return false;
    key = {static_cast<uint8_t>(d[0] * 16 + d[1]), static_cast<uint8_t>(d[2] * 16 + d[3])};
    return true;
  }
  // The table is keyed by the pair, so finding a name means walking it.
  for (const auto& [pair, name] : KeyNames()) {
    if (name == token) {
      key = {pair.first, pair.second};
      return true;
    }
  }
  return false;
}

template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  // from_chars would take a minus sign for a signed type; asking for a digit first keeps negative
  // times out.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: the error code catches overflow, such as 4294967296 for a 32-bit seed,
  // and the end pointer catches leftovers, as in "12x".
  return ec == std::errc() && end == text.data() + text.size();
}

// The shortest decimal that reads back as `value` (not every standard library has the floating
// std::to_chars).
std::string Shortest(double value) {
  char text[40];
  // 12.5 is tried as 1e+01, then 12, then 12.5, which reads back equal and stops the loop.
  // Seventeen digits are enough for any finite double.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

// Checks an option line's argument as the command line would take it.
bool CheckOption(const std::string& arg, std::string& error) {
  if (arg.rfind("--", 0) != 0) return true;  // the system's own: the system judges it
  const size_t eq = arg.find('=');
  const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
  bool kept = false;
  for (const std::string_view k : kKeptOptions) kept |= k == name;
  const OptionRow* row = nullptr;
  for (const OptionRow& r : CommonOptionRows()) {
    if (r.name == name) row = &r;
  }
  // The name must be both kept by journals and known to the common options; a valid option that a
  // journal does not keep is refused as well.
  if (!kept || row == nullptr) {
    error = "--" + name + " is not an option a journal keeps";
    return false;
  }
  // An empty row value marks an option without an argument, so that and a missing "=" must go
  // together.
  if (row->value.empty() != (eq == std::string::npos)) {
    error = "--" + name + (row->value.empty() ? ": takes no value" : ": missing value");
    return false;
  }
  // The option's own parser judges the value; what it sets in the scratch options is thrown away.
  RunOptions scratch;
  return row->take(scratch, row->name, eq == std::string::npos ? "" : arg.substr(eq + 1), error);
}

}  // namespace

std::span<const std::string_view> JournalOptionNames() {
  return kKeptOptions;
}

Journal JournalOf(const RunOptions& options) {
  Journal journal;
  journal.seed = options.seed.value_or(0);
  journal.options.push_back(std::string("--adapter=") +
                            (options.adapter == pc::Adapter::kEga ? "ega" : "vga"));
  if (options.runFor) journal.options.push_back("--run-for=" + Shortest(*options.runFor));
  if (options.ScreensaverRole()) journal.options.push_back("--screensaver");
  // Starts at 1: the first system argument does not go into the journal.
  for (size_t i = 1; i < options.systemArgs.size(); ++i) {
    journal.options.push_back(options.systemArgs[i]);
  }
  return journal;
}

std::string JournalKeyName(pc::KeyPair key) {
  const auto named = KeyNames().find({key.character, key.scan});
  if (named != KeyNames().end()) return named->second;
  char text[8];
  std::snprintf(text, sizeof text, "%02x:%02x", key.character, key.scan);
  return text;
}

// The order of the lines matters: ParseJournal refuses a seed or calendar after options or keys,
// an option after keys, and anything but comments and empty lines after the end.
std::string FormatJournal(const Journal& journal) {
  std::string text = std::string(kHeader) + "\n";
  text += "seed " + std::to_string(journal.seed) + "\n";
  text += "calendar " + std::to_string(journal.calendarStart) + "\n";
  for (const std::string& option : journal.options) text += "option " + option + "\n";
  for (const JournalKey& key : journal.keys) {
    text += "key " + std::to_string(key.micros) + " " + JournalKeyName(key.key) + "\n";
  }
  if (journal.end) {
    text += "end " + std::to_string(journal.end->micros) + " " + std::to_string(journal.end->call) +
            "\n";
  }
  return text;
}

bool ParseJournal(std::string_view text, Journal& journal, std::string& error) {
  journal = Journal{};
  bool header = false, seed = false, calendar = false;
  int number = 0;
  // Captures the line number by reference, so a message names the line being read when it fails.
  const auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  size_t at = 0;
  while (at < text.size()) {
    ++number;
    const size_t newline = text.find('\n', at);
    // The last line needs its newline too. Without this, "end 9000412 512233" cut to "end 9000412
    // 512" would pass as a good line with the wrong call.
    if (newline == std::string_view::npos) return fail("truncated (no end of line)");
    const std::string line(text.substr(at, newline - at));
    at = newline + 1;
    if (line.empty() || line[0] == '#') continue;
    if (!header) {
      if (line != kHeader)
        return fail("not a journal: the first line is not '" + std::string(kHeader) + "'");
      header = true;
      continue;
    }
    if (journal.end) return fail("a line after the end");
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "option") {
      // "option" is six characters, so the argument starts at index 7. It is taken as it stands,
      // not split into words, so blanks inside it survive.
      if (line.size() < 7 || line[6] != ' ') return fail("truncated option line");
      if (!journal.keys.empty()) return fail("an option after the keys");
      const std::string arg = line.substr(7);
      std::string why;
      if (!CheckOption(arg, why)) return fail(why);
      journal.options.push_back(arg);
      continue;
    }
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    // Zero doubles as the mark of an unknown kind.
    const size_t wanted = kind == "seed" || kind == "calendar" ? 1
                          : kind == "key" || kind == "end"     ? 2
                                                               : 0;
    if (wanted == 0) return fail("unknown line '" + line + "'");
    if (fields.size() < wanted) return fail("truncated " + kind + " line");
    if (fields.size() > wanted) return fail("unexpected '" + fields[wanted] + "'");
    if (kind == "seed" || kind == "calendar") {
      bool& seen = kind == "seed" ? seed : calendar;
      if (seen) return fail("a second " + kind + " line");
      if (!journal.keys.empty() || !journal.options.empty())
        return fail("the " + kind + " after the options or keys");
      uint32_t& value = kind == "seed" ? journal.seed : journal.calendarStart;
      if (!ParseNumber(fields[0], value)) return fail("bad number '" + fields[0] + "'");
      seen = true;
      continue;
    }
    if (!seed || !calendar)
      return fail(std::string("no ") + (seed ? "calendar" : "seed") + " line before the " + kind);
    int64_t micros = 0;
    if (!ParseNumber(fields[0], micros)) return fail("bad number '" + fields[0] + "'");
    // Equal times are allowed, as several keys may be typed at one moment. The end goes through
    // the same check, so it never comes before the last key.
    const int64_t last = journal.keys.empty() ? 0 : journal.keys.back().micros;
    if (micros < last) {
      return fail("time goes back (" + fields[0] + " after " + std::to_string(last) + ")");
    }
    if (kind == "key") {
      pc::KeyPair key;
      if (!ParseKey(fields[1], key)) return fail("unknown key '" + fields[1] + "'");
      journal.keys.push_back({micros, key});
    } else {
      uint64_t call = 0;
      if (!ParseNumber(fields[1], call) || call == 0) {
        return fail("bad number '" + fields[1] + "'");
      }
      journal.end = JournalEnd{micros, call};
    }
  }
  number = std::max(number, 1);
  if (!header) return fail("not a journal: no 'zentrova journal 1' line");
  if (!seed || !calendar) return fail(std::string("no ") + (seed ? "calendar" : "seed") + " line");
  return true;
}

bool ReadJournal(const std::string& path, Journal& journal, std::string& error) {
  // Binary keeps line ends as they are in the file: a carriage return stays part of its line, and
  // the header then does not match.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseJournal(text.str(), journal, error)) {
    // "line N: what" becomes "PATH:N: what".
    error = path + ":" + error.substr(5);
    return false;
  }
  return true;
}

bool WriteJournal(const std::string& path, const Journal& journal, std::string& error) {
  int code = 0;
  if (pc::ReplaceFile(path, FormatJournal(journal), &code)) return true;
  error = path + ": cannot write the journal (" + std::string(std::strerror(code)) + ")";
  return false;
}

int FinishJournal(const RunOptions& options, const Journal* kept, const std::string& departure,
                  int status) {
  // A departure is only reported; it leaves the status alone.
  if (!departure.empty()) {
    std::fprintf(stderr, "zentrova: %s: %s\n", options.replayPath.c_str(), departure.c_str());
  }
  if (kept == nullptr || options.journal.empty()) return status;
  std::string error;
  if (WriteJournal(options.journal, *kept, error)) return status;
  std::fprintf(stderr, "zentrova: %s\n", error.c_str());
  return status == 0 ? 1 : status;
}

std::optional<int64_t> JournalPlayer::NextAt() const {
  // Keys go before the end, which a parsed journal never places earlier than its last key.
  if (next_ < journal_.keys.size()) return journal_.keys[next_].micros;
  if (journal_.end) return journal_.end->micros;
  return std::nullopt;
}

std::string JournalPlayer::Departure(uint64_t endCall) const {
  // Left-over keys are reported first, whatever the call. Without an end in the journal they are
  // the only sign looked for.
  if (KeysLeft() > 0) {
    return "the replay ended with " + std::to_string(KeysLeft()) +
           " of the journal's keys not typed: it went another way than the journal's run";
  }
  if (journal_.end && endCall != journal_.end->call) {
    return "the replay ended at call " + std::to_string(endCall) + ", the journal's run at " +
           std::to_string(journal_.end->call) + ": it went another way";
  }
  return "";
}

ScriptKeys::ScriptKeys(const std::vector<ScriptStep>& steps) {
  for (const ScriptStep& step : steps) {
    // Steps of other kinds are dropped, so Note can step through the keys alone.
    if (step.kind == ScriptStep::Kind::kKey) keys_.push_back(step.key);
  }
}

}  // namespace zentrova::hosts
