/*
 * Turns the scene's settings into key = value text and reads such text back into the State.
 * Loading gathers the file into lines and passes each to the line parser, which drops blanks,
 * splits at the first equals sign and stores the number under a matching key. Values are stored
 * without a range check, so EnsureLayoutFits has to run afterwards. When no file can be opened,
 * loading saves the settings in force instead.
 */
#include "settings/config.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "pc/files.h"
#include "state/data_folder.h"

namespace zentrova {

namespace {

constexpr const char* kFileName = "zentrova.uco";
constexpr size_t kLinePiece = 4095;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Folds ASCII letters only, whatever the locale, so "LNGX" matches "Lngx".
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// An optional sign, then decimal digits up to the first other character; no digits is 0.
long DecimalPrefix(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<unsigned long>(text[i] - '0');
    // Masking at each digit keeps long input bounded: 4294967301 ends as 5.
    value &= 0xFFFFFFFFul;  // only the low bits are kept
  }
  return negative ? -static_cast<long>(value) : static_cast<long>(value);
}

}  // namespace

std::string ConfigurationText(const State& s) {
  const Scene& sc = s.scene;
  std::string text = "\r\nZentrova configuration file\r\n\r\n";
  text += "Lngx = " + std::to_string(sc.mirrorsX) + "\r\n";
  text += "Lngy = " + std::to_string(sc.mirrorsY) + "\r\n";
  text += "StartupRandomColors = " + std::to_string(sc.startupRandomColors) + "\r\n";
  text += "NumberOfVisibleSquares = " + std::to_string(sc.visibleSquares) + "\r\n";
  // The fields hold digit characters, so subtracting '0' writes a kind of '2' as 2.
  auto seven = [&](const char* key, auto field, int zero) {
    text += key;
    for (int i = 0; i < kSquareCount; ++i) {
      if (i) text += ',';
      text += std::to_string(field(s.squares[i]) - zero);
    }
    text += "\r\n";
  };
  seven(
      "chesmt = ", [](const Square& q) { return int{q.chess}; }, '0');
  seven(
      "SqRo = ", [](const Square& q) { return int{q.kind}; }, '0');
  text += "raidel = " + std::to_string(sc.stepDelay) + "\r\n";
  text += "moddel = " + std::to_string(sc.moveMode - '0') + "\r\n";
  return text;
}

void SaveConfiguration(State& s) {
  // This also keeps LoadConfiguration from creating a file that is absent.
  if (s.run.configurationReadOnly) return;
  // Replaced whole: a full disk or a kill halfway leaves the settings of the last run.
  const std::filesystem::path path = DataFile(s, kFileName, true);
  int error = 0;
  if (!pc::ReplaceFile(path, ConfigurationText(s), &error)) ReportFailedSave(path, error);
}

void ApplyConfigurationLine(State& s, const std::string& line) {
  std::string key;
  std::string value;
  bool inValue = false;
  for (const char c : line) {
    // Blanks never reach key or value, so an indented semicolon still starts a comment. Later in a
    // value it is kept and merely ends the number.
    if (c == ';' && key.empty() && value.empty()) return;  // a comment
    if (IsBlank(c)) continue;
    if (!inValue) {
      const bool word =
          (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
      if (word) {
        key += c;
      } else if (c == '=') {
        inValue = true;
      }
    } else {
      value += c;
    }
  }
  // Blanks are already gone, so "Lngx = 1 2;x" arrives as "12;x" and gives 12. The title line has
  // no equals sign and its key matches nothing.
  const long n = DecimalPrefix(value);
  if (SameKey(key, "Lngx")) {
    s.scene.mirrorsX = static_cast<int16_t>(n);
  } else if (SameKey(key, "Lngy")) {
    s.scene.mirrorsY = static_cast<int16_t>(n);
  } else if (SameKey(key, "StartupRandomColors")) {
    s.scene.startupRandomColors = static_cast<uint8_t>(n);
  } else if (SameKey(key, "NumberOfVisibleSquares")) {
    s.scene.visibleSquares = static_cast<uint8_t>(n);
  }
}

void LoadConfiguration(State& s) {
  std::ifstream file(DataFile(s, kFileName, false), std::ios::binary);
  if (!file) {
    SaveConfiguration(s);
    return;
  }
  std::string line;
  char c;
  // Lines of at most 4095 characters, the line end included; a longer one comes in pieces.
  while (file.get(c)) {
    line += c;
    // The rest of an overlong line is parsed as a line of its own, without the key before it.
    if (c == '\n' || line.size() == kLinePiece) {
      ApplyConfigurationLine(s, line);
      line.clear();
    }
  }
  // The last line may lack a line end.
  if (!line.empty()) ApplyConfigurationLine(s, line);
}

}  // namespace zentrova
