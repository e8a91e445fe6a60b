/*
 * Translates a browser key event into a character and scan code pair for the PC, or into a host
 * action such as full screen. MapDomKey goes from the special to the plain: fixed keys, function
 * keys, cursor keys, chords with Ctrl or Alt, then typed text. For text the physical key gives the
 * scan code and the typed character comes from the event's key, so the user's layout decides the
 * letter. BrowserKeeps is a separate test on the same event, and nothing is remembered between
 * calls.
 */
#include "hosts/web/dom_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "pc/bios_keys.h"
#include "pc/cp437.h"
#include "pc/scan_codes.h"
#include "pc/utf8.h"

namespace zentrova::hosts {

namespace {

using Kind = DomKeyAction::Kind;
namespace scan = pc::scan;

DomKeyAction Pair(uint8_t character, uint8_t scanCode) {
  return {Kind::kPair, {character, scanCode}};
}
DomKeyAction Pair(pc::KeyPair pair) {
  return {Kind::kPair, pair};
}
DomKeyAction Extended(uint8_t scanCode) {
  // Character 0 is the BIOS way of saying that the scan code alone names the key.
  return Pair(0, scanCode);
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
    // The 0 key stands to the right of 9, so Digit1 gives 0, Digit9 gives 8 and Digit0 gives 9.
    return code[5] == '0' ? 9 : code[5] - '1';
  }
  return -1;
}

// F1..F12 as 1..12; 0 otherwise.
int FunctionNumber(std::string_view code) {
  // At most two digits get through, so n cannot overflow; F13 parses to 13 and is refused at the
  // end.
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
    {"Escape", scan::kEsc},
    {"Minus", scan::kMinus},
    {"Equal", scan::kEquals},
    {"Backspace", scan::kBackspace},
    {"Tab", scan::kTab},
    {"BracketLeft", scan::kLeftBracket},
    {"BracketRight", scan::kRightBracket},
    {"Enter", scan::kEnter},
    {"NumpadEnter", scan::kEnter},
    {"Semicolon", scan::kSemicolon},
    {"Quote", scan::kQuote},
    {"Backquote", scan::kBackquote},
    {"Backslash", scan::kBackslash},
    {"Comma", scan::kComma},
    {"Period", scan::kPeriod},
    {"Slash", scan::kSlash},
    {"NumpadDivide", scan::kSlash},
    {"NumpadMultiply", scan::kKeypadStar},
    {"Space", scan::kSpace},
    {"Numpad7", scan::kHome},
    {"Numpad8", scan::kUp},
    {"Numpad9", scan::kPageUp},
    {"NumpadSubtract", scan::kKeypadMinus},
    {"Numpad4", scan::kLeft},
    {"Numpad5", scan::kKeypad5},
    {"Numpad6", scan::kRight},
    {"NumpadAdd", scan::kKeypadPlus},
    {"Numpad1", scan::kEnd},
    {"Numpad2", scan::kDown},
    {"Numpad3", scan::kPageDown},
    {"Numpad0", scan::kInsert},
    {"NumpadDecimal", scan::kDelete},
    {"IntlBackslash", scan::kIntlBackslash},
};

uint8_t ScanOf(std::string_view code) {
  if (const int letter = LetterIndex(code); letter >= 0) return scan::kLetters[letter];
  if (const int digit = TopRowIndex(code); digit >= 0) {
    // Digit3 has index 2, so its code is the row's first plus 2.
    return static_cast<uint8_t>(scan::kRowStart[0] + digit);
  }
  for (const auto& [name, scanCode] : kScanCodes) {
    if (name == code) return scanCode;
  }
  return 0;
}

// The cursor block, and the keypad when its key says it is a cursor key (Num Lock off).
std::optional<uint8_t> NavigationScan(const DomKey& event) {
  static constexpr std::pair<std::string_view, uint8_t> kNavigation[] = {
      {"ArrowUp", scan::kUp},       {"ArrowDown", scan::kDown},    {"ArrowLeft", scan::kLeft},
      {"ArrowRight", scan::kRight}, {"Home", scan::kHome},         {"End", scan::kEnd},
      {"PageUp", scan::kPageUp},    {"PageDown", scan::kPageDown}, {"Insert", scan::kInsert},
      {"Delete", scan::kDelete},
  };
  for (const auto& [name, scanCode] : kNavigation) {
    if (name == event.code) return scanCode;
  }
  // Without Num Lock the keypad's keys carry the cursor block's scan codes, which are their own.
  if (event.code.starts_with("Numpad")) {
    // With Num Lock off Numpad7 arrives with the key "Home", which matches here; with it on the
    // key is "7", nothing matches and the digit is typed as text.
    for (const auto& [name, scanCode] : kNavigation) {
      // A keypad key with no scan code of its own (NumpadEqual) gives no cursor key.
      if (name == event.key) {
        const uint8_t own = ScanOf(event.code);
        return own != 0 ? std::optional<uint8_t>(own) : std::nullopt;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

uint8_t PcCharacterOf(std::string_view text) {
  const pc::Utf8Read read = pc::ReadUtf8(text);
  // The text must be one character and no more: a key name such as "Shift" decodes to a first
  // character of length 1 against a size of 5, and gives 0.
  if (read.length == 0 || read.length != text.size()) return 0;
  return pc::Cp437FromUnicode(read.code);
}

bool BrowserKeeps(const DomKey& event) {
  switch (FunctionNumber(event.code)) {
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12:
      return true;
    default:
      break;
  }
  // Shift is not looked at, so Ctrl+Shift+R counts as Ctrl+R.
  if (!event.ctrl || event.alt || event.altGraph) return false;
  const int letter = LetterIndex(event.code);
  return letter >= 0 && std::string_view("RLKFPSDU").find(static_cast<char>('A' + letter)) !=
                            std::string_view::npos;
}

DomKeyAction MapDomKey(const DomKey& event) {
  // Some systems report AltGr as Ctrl+Alt. Clearing both lets AltGr+Q, an @ on a German layout,
  // reach the text step at the end instead of being taken for a chord.
  const pc::Modifiers held{.shift = event.shift,
                           .ctrl = event.ctrl && !event.altGraph,
                           .alt = event.alt && !event.altGraph};
  const std::string_view code = event.code;

  if (code == "Enter" || code == "NumpadEnter") {
    if (held.alt) return {Kind::kFullscreen, {}};
    return Pair(13, scan::kEnter);
  }
  if (code == "Escape") return Pair(27, scan::kEsc);
  if (code == "Backspace") return Pair(8, scan::kBackspace);
  if (code == "Tab") return Pair(*pc::SpecialKey(scan::kTab, held));
  if (code == "PrintScreen") return {Kind::kScreenshot, {}};
  if (const int f = FunctionNumber(code)) return Pair(*pc::SpecialKey(scan::FunctionKey(f), held));
  // This has to come before the text step, where a name such as "Home" is not a single character
  // and the key would be lost.
  if (const auto navigation = NavigationScan(event)) return Extended(*navigation);

  const uint8_t scanCode = ScanOf(code);
  if (scanCode == 0) return {};
  // A chord without a pair ends here with an empty action; falling through would type its plain
  // letter.
  if (held.alt || held.ctrl) {
    if (const auto pair = pc::ChordKey(scanCode, held)) return Pair(*pair);
    // Ctrl+[ is character 27 in ASCII, so where ChordKey has no pair for it, it goes out as the
    // Esc key, scan code included.
    if (!held.alt && code == "BracketLeft") return Pair(27, scan::kEsc);
    return {};
  }
  const uint8_t character = PcCharacterOf(event.key);
  if (character == 0) return {};  // "Dead", "Unidentified", or a character the PC lacks
  return Pair(character, scanCode);
}

}  // namespace zentrova::hosts
