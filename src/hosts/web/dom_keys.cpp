#include "hosts/web/dom_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "pc/cp437.h"
#include "pc/scan_codes.h"

namespace zentrova::hosts {

namespace {

using Kind = DomKeyAction::Kind;

DomKeyAction Pair(uint8_t character, uint8_t scan) {
  return {Kind::kPair, {character, scan}};
}
DomKeyAction Extended(uint8_t scan) {
  return Pair(0, scan);
}

// "KeyA".."KeyZ": the letter's index; -1 otherwise.
int LetterIndex(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return code[3] - 'A';
  }
  return -1;
}

// "Digit1".."Digit0" as 0..9 (the top row's order); -1 otherwise.
int TopRowIndex(std::string_view code) {
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return code[5] == '0' ? 9 : code[5] - '1';
  }
  return -1;
}

// F1..F12 as 1..12; 0 otherwise.
int FunctionNumber(std::string_view code) {
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
  int n = 0;
  for (const char c : code.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

// Set 1 scan codes of the other keys that have one, by DOM code.
constexpr std::pair<std::string_view, uint8_t> kScanCodes[] = {
    {"Escape", 1},         {"Minus", 12},          {"Equal", 13},          {"Backspace", 14},
    {"Tab", 15},           {"BracketLeft", 26},    {"BracketRight", 27},   {"Enter", 28},
    {"NumpadEnter", 28},   {"Semicolon", 39},      {"Quote", 40},          {"Backquote", 41},
    {"Backslash", 43},     {"Comma", 51},          {"Period", 52},         {"Slash", 53},
    {"NumpadDivide", 53},  {"NumpadMultiply", 55}, {"Space", 57},          {"Numpad7", 71},
    {"Numpad8", 72},       {"Numpad9", 73},        {"NumpadSubtract", 74}, {"Numpad4", 75},
    {"Numpad5", 76},       {"Numpad6", 77},        {"NumpadAdd", 78},      {"Numpad1", 79},
    {"Numpad2", 80},       {"Numpad3", 81},        {"Numpad0", 82},        {"NumpadDecimal", 83},
    {"IntlBackslash", 86},
};

uint8_t ScanOf(std::string_view code) {
  if (const int letter = LetterIndex(code); letter >= 0) return pc::scan::kLetters[letter];
  if (const int digit = TopRowIndex(code); digit >= 0) return static_cast<uint8_t>(2 + digit);
  for (const auto& [name, scan] : kScanCodes) {
    if (name == code) return scan;
  }
  return 0;
}

// The cursor block, and the keypad when its key says it is a cursor key (Num Lock off).
std::optional<uint8_t> NavigationScan(const DomKey& event) {
  static constexpr std::pair<std::string_view, uint8_t> kNavigation[] = {
      {"ArrowUp", 72}, {"ArrowDown", 80}, {"ArrowLeft", 75}, {"ArrowRight", 77}, {"Home", 71},
      {"End", 79},     {"PageUp", 73},    {"PageDown", 81},  {"Insert", 82},     {"Delete", 83},
  };
  for (const auto& [name, scan] : kNavigation) {
    if (name == event.code) return scan;
  }
  // Without Num Lock the keypad's keys carry the cursor block's scan codes, which are their own.
  if (event.code.starts_with("Numpad")) {
    for (const auto& [name, scan] : kNavigation) {
      if (name == event.key) return ScanOf(event.code);
    }
  }
  return std::nullopt;
}

uint8_t FunctionScan(int number, bool shift, bool ctrl, bool alt) {
  using pc::scan::Modifier;
  return pc::scan::FunctionKey(number, alt     ? Modifier::kAlt
                                       : ctrl  ? Modifier::kCtrl
                                       : shift ? Modifier::kShift
                                               : Modifier::kNone);
}

}  // namespace

uint8_t PcCharacterOf(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<uint8_t>(text[0]);
  const size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 0;
  if (length == 0 || length != text.size()) return 0;
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code >= 0x20 && code < 0x7F) return static_cast<uint8_t>(code);
  for (int b = 0x80; b < 0x100; ++b) {
    if (pc::kCp437[b] == code) return static_cast<uint8_t>(b);
  }
  return 0;
}

DomKeyAction MapDomKey(const DomKey& event) {
  const bool alt = event.alt && !event.altGraph;
  const bool ctrl = event.ctrl && !event.altGraph;
  const bool shift = event.shift;
  const std::string_view code = event.code;

  if (code == "Enter" || code == "NumpadEnter") {
    if (alt) return {Kind::kFullscreen, {}};
    return Pair(13, 28);
  }
  if (code == "Escape") return Pair(27, 1);
  if (code == "Backspace") return Pair(8, 14);
  if (code == "Tab") return shift ? Extended(15) : Pair(9, 15);
  if (code == "PrintScreen") return {Kind::kScreenshot, {}};
  if (const int f = FunctionNumber(code)) return Extended(FunctionScan(f, shift, ctrl, alt));
  if (const auto scan = NavigationScan(event)) return Extended(*scan);

  const uint8_t scan = ScanOf(code);
  if (scan == 0) return {};
  if (alt) {
    if (const int letter = LetterIndex(code); letter >= 0) return Extended(scan);
    if (const int digit = TopRowIndex(code); digit >= 0) {
      return Extended(static_cast<uint8_t>(pc::scan::kAltTopRow + digit));
    }
    if (code == "Minus") return Extended(130);
    if (code == "Equal") return Extended(131);
    return {};
  }
  if (ctrl) {
    if (const int letter = LetterIndex(code); letter >= 0) {
      return Pair(static_cast<uint8_t>(1 + letter), scan);
    }
    if (code == "BracketLeft") return Pair(27, 1);
    return {};
  }
  const uint8_t character = PcCharacterOf(event.key);
  if (character == 0) return {};  // "Dead", "Unidentified", or a character the PC lacks
  return Pair(character, scan);
}

}  // namespace zentrova::hosts
