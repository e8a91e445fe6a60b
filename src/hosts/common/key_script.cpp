/*
 * Turns script text into key presses, pauses and snaps, in the order written. The text is split at
 * white space and each token is tried as a single character, a pause, a snap and last a named key.
 * The tables above the parser supply the character and scan code that a key step carries.
 */
#include "hosts/common/key_script.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <map>
#include <sstream>

namespace zentrova::hosts {

namespace {

// Scan codes of the keys a script can name (the PC keyboard's set 1 codes).
const std::map<std::string, pc::KeyPair>& NamedKeys() {
  // Built on the first call and shared by later ones. Each pair is character, then scan code; a
  // character of 0 leaves the scan code to identify the key.
  static const std::map<std::string, pc::KeyPair> keys = [] {
    std::map<std::string, pc::KeyPair> k{
        {"esc", {27, 1}},       {"enter", {13, 28}}, {"space", {32, 57}}, {"tab", {9, 15}},
        {"backspace", {8, 14}}, {"up", {0, 72}},     {"down", {0, 80}},   {"left", {0, 75}},
        {"right", {0, 77}},     {"home", {0, 71}},   {"end", {0, 79}},    {"pageup", {0, 73}},
        {"pagedown", {0, 81}},  {"insert", {0, 82}}, {"delete", {0, 83}},
    };
    for (int i = 1; i <= 10; ++i) {
      std::string name(1, 'f');
      name += std::to_string(i);
      k[name] = {0, static_cast<uint8_t>(58 + i)};
    }
    // F11 and F12 do not continue the run above, which ends with f10 at 58 + 10 = 68.
    k["f11"] = {0, 133};
    k["f12"] = {0, 134};
    // Alt+letter scan codes follow the keyboard rows, not the alphabet.
    static constexpr uint8_t kAltScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) {
      std::string name = "alt+";
      name += static_cast<char>('a' + i);
      k[name] = {0, kAltScan[i]};
    }
    return k;
  }();
  return keys;
}

// The scan code of the key that types a printable character on a US keyboard.
uint8_t ScanOfCharacter(char c) {
  // Both tables must keep the same column order: 'W' and 'w' are each at index 1 of the second
  // row, so both give 16 + 1 = 17.
  static const std::string rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  static const std::string shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~",
                                        "ZXCVBNM<>?"};
  static constexpr uint8_t kRowStart[] = {2, 16, 30, 44};
  for (int r = 0; r < 4; ++r) {
    auto at = rows[r].find(c);
    if (at == std::string::npos) at = shifted[r].find(c);
    if (at != std::string::npos) return static_cast<uint8_t>(kRowStart[r] + at);
  }
  if (c == '\\' || c == '|') return 43;
  return 57;
}

bool ParseSeconds(const std::string& text, double& seconds) {
  if (text.empty()) return false;
  char* end = nullptr;
  seconds = std::strtod(text.c_str(), &end);
  // The whole text must be a number, so "1.5x" fails; the range test also turns away NaN and
  // infinity.
  return end == text.c_str() + text.size() && seconds >= 0 && seconds < 1e9;
}

}  // namespace

bool ParseKeyScript(const std::string& script, std::vector<ScriptStep>& steps, std::string& error) {
  // After a failure, steps still holds what was parsed before the bad token.
  steps.clear();
  std::istringstream in(script);
  std::string token;
  while (in >> token) {
    ScriptStep step;
    // Tested before the pause, so a lone "+" types a plus sign.
    if (token.size() == 1 && std::isprint(static_cast<unsigned char>(token[0]))) {
      step.key = {static_cast<uint8_t>(token[0]), ScanOfCharacter(token[0])};
    } else if (token.size() > 1 && token[0] == '+') {
      step.kind = ScriptStep::Kind::kPause;
      if (!ParseSeconds(token.substr(1), step.seconds)) {
        error = "--keys: bad pause '" + token + "'";
        return false;
      }
    } else if (token.rfind("snap:", 0) == 0 && token.size() > 5) {
      step.kind = ScriptStep::Kind::kSnap;
      step.file = token.substr(5);
    } else {
      std::string lower;
      for (const char c : token)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const auto named = NamedKeys().find(lower);
      if (named == NamedKeys().end()) {
        error = "--keys: unknown key '" + token + "'";
        return false;
      }
      step.key = named->second;
    }
    steps.push_back(step);
  }
  return true;
}

}  // namespace zentrova::hosts
