/*
 * Turns a script of whitespace-separated tokens into a list of key, pause and screenshot steps.
 * ParseKeyScript sorts each token by its shape in a fixed order: a single printable character, a
 * leading plus sign, a snap: prefix, and last a lookup in the table of key names. The table is
 * built on first use and shared by later calls. The first bad token stops the parse with a message
 * that quotes it.
 */
#include "hosts/shared/key_script.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <map>
#include <sstream>

#include "pc/scan_codes.h"

namespace zentrova::hosts {

namespace {

// The keys a script can name.
const std::map<std::string, pc::KeyPair>& NamedKeys() {
  static const std::map<std::string, pc::KeyPair> keys = [] {
    namespace scan = pc::scan;
    std::map<std::string, pc::KeyPair> k{
        {"esc", {27, scan::kEsc}},
        {"enter", {13, scan::kEnter}},
        {"space", {32, scan::kSpace}},
        {"tab", {9, scan::kTab}},
        {"backspace", {8, scan::kBackspace}},
        {"up", {0, scan::kUp}},
        {"down", {0, scan::kDown}},
        {"left", {0, scan::kLeft}},
        {"right", {0, scan::kRight}},
        {"home", {0, scan::kHome}},
        {"end", {0, scan::kEnd}},
        {"pageup", {0, scan::kPageUp}},
        {"pagedown", {0, scan::kPageDown}},
        {"insert", {0, scan::kInsert}},
        {"delete", {0, scan::kDelete}},
    };
    for (int i = 1; i <= 12; ++i) k["f" + std::to_string(i)] = {0, scan::FunctionKey(i)};
    for (char c = 'a'; c <= 'z'; ++c) k[std::string("alt+") + c] = {0, scan::Letter(c)};
    return k;
  }();
  return keys;
}

bool ParseSeconds(const std::string& text, double& seconds) {
  if (text.empty()) return false;
  char* end = nullptr;
  seconds = std::strtod(text.c_str(), &end);
  // The whole text must be consumed, so "1.5s" fails. NaN fails both comparisons and infinity
  // fails the upper one.
  return end == text.c_str() + text.size() && seconds >= 0 && seconds < 1e9;
}

}  // namespace

bool ParseKeyScript(const std::string& script, std::vector<ScriptStep>& steps, std::string& error) {
  // Old steps go at once, but after a failure the steps before the bad token stay in the list.
  steps.clear();
  std::istringstream in(script);
  std::string token;
  while (in >> token) {
    ScriptStep step;
    // Tested first so that a lone "+" is the plus key and not an empty pause.
    if (token.size() == 1 && std::isprint(static_cast<unsigned char>(token[0]))) {
      step.key = {static_cast<uint8_t>(token[0]), pc::scan::OfCharacter(token[0])};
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
      // Names match in either letter case, while the error message keeps the token as typed.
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
