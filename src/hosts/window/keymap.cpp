/*
 * Maps SDL key presses to the pairs of character and scan code that a PC's BIOS hands to programs.
 * MapKeyDown tries the keys with a fixed meaning first, then function keys, navigation, and Alt or
 * Ctrl chords. What is left is a printable key, whose character comes later as text, and Utf8ToPc
 * turns that into code page 437.
 */
#include "hosts/window/keymap.h"

#include <algorithm>
#include <climits>

#include "pc/bios_keys.h"
#include "pc/cp437.h"
#include "pc/scan_codes.h"
#include "pc/utf8.h"

namespace zentrova::hosts {

namespace {

using Action = KeyDown::Action;
namespace scan = pc::scan;

KeyDown Pair(uint8_t character, uint8_t code) {
  return {Action::kPair, {character, code}};
}
KeyDown Pair(pc::KeyPair pair) {
  return {Action::kPair, pair};
}
// On the PC a character of 0 tells the program to go by the scan code.
KeyDown Extended(uint8_t code) {
  return Pair(0, code);
}

std::optional<uint8_t> NavigationScan(SDL_Scancode scancode, bool numLock) {
  switch (scancode) {
    case SDL_SCANCODE_UP:
      return scan::kUp;
    case SDL_SCANCODE_DOWN:
      return scan::kDown;
    case SDL_SCANCODE_LEFT:
      return scan::kLeft;
    case SDL_SCANCODE_RIGHT:
      return scan::kRight;
    case SDL_SCANCODE_HOME:
      return scan::kHome;
    case SDL_SCANCODE_END:
      return scan::kEnd;
    case SDL_SCANCODE_PAGEUP:
      return scan::kPageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return scan::kPageDown;
    case SDL_SCANCODE_INSERT:
      return scan::kInsert;
    case SDL_SCANCODE_DELETE:
      return scan::kDelete;
    default:
      break;
  }
  // With Num Lock on the keypad types characters: the empty answer lets MapKeyDown go on to its
  // text step. The cursor block above answers either way.
  if (numLock) return std::nullopt;
  // Without Num Lock the keypad is a second cursor block: on the PC its keys carry the cursor
  // block's scan codes, so their own codes serve. The 5 has no cursor meaning.
  const bool keypadDigit = scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0;
  // SDL numbers the keypad digits 1 to 9 and then 0, so a single range covers all ten.
  if ((keypadDigit && scancode != SDL_SCANCODE_KP_5) || scancode == SDL_SCANCODE_KP_PERIOD) {
    return PcScanCode(scancode);
  }
  return std::nullopt;
}

}  // namespace

// Goes by the key's place on the keyboard, not by the character the layout gives it; 0 stands for
// a key that has no code here.
uint8_t PcScanCode(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return scan::kLetters[scancode - SDL_SCANCODE_A];
  }
  // SDL's digit row also runs from 1 to 9 and then 0: the 1 gets the row's first code, the 0 that
  // code plus 9.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    return static_cast<uint8_t>(scan::kRowStart[0] + (scancode - SDL_SCANCODE_1));
  }
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return scan::kEsc;
    case SDL_SCANCODE_MINUS:
      return scan::kMinus;
    case SDL_SCANCODE_EQUALS:
      return scan::kEquals;
    case SDL_SCANCODE_BACKSPACE:
      return scan::kBackspace;
    case SDL_SCANCODE_TAB:
      return scan::kTab;
    case SDL_SCANCODE_LEFTBRACKET:
      return scan::kLeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
      return scan::kRightBracket;
    case SDL_SCANCODE_RETURN:
      return scan::kEnter;
    case SDL_SCANCODE_KP_ENTER:
      return scan::kEnter;
    case SDL_SCANCODE_SEMICOLON:
      return scan::kSemicolon;
    case SDL_SCANCODE_APOSTROPHE:
      return scan::kQuote;
    case SDL_SCANCODE_GRAVE:
      return scan::kBackquote;
    case SDL_SCANCODE_BACKSLASH:
      return scan::kBackslash;
    // The extra key of ISO keyboards, which SDL tells apart from the backslash; both give one code
    // here.
    case SDL_SCANCODE_NONUSHASH:
      return scan::kBackslash;
    case SDL_SCANCODE_COMMA:
      return scan::kComma;
    case SDL_SCANCODE_PERIOD:
      return scan::kPeriod;
    case SDL_SCANCODE_SLASH:
      return scan::kSlash;
    case SDL_SCANCODE_KP_DIVIDE:
      return scan::kSlash;
    case SDL_SCANCODE_KP_MULTIPLY:
      return scan::kKeypadStar;
    case SDL_SCANCODE_SPACE:
      return scan::kSpace;
    // The keypad digits share their codes with the cursor block, so only the character tells a
    // typed 7 from Home.
    case SDL_SCANCODE_KP_7:
      return scan::kHome;
    case SDL_SCANCODE_KP_8:
      return scan::kUp;
    case SDL_SCANCODE_KP_9:
      return scan::kPageUp;
    case SDL_SCANCODE_KP_MINUS:
      return scan::kKeypadMinus;
    case SDL_SCANCODE_KP_4:
      return scan::kLeft;
    case SDL_SCANCODE_KP_5:
      return scan::kKeypad5;
    case SDL_SCANCODE_KP_6:
      return scan::kRight;
    case SDL_SCANCODE_KP_PLUS:
      return scan::kKeypadPlus;
    case SDL_SCANCODE_KP_1:
      return scan::kEnd;
    case SDL_SCANCODE_KP_2:
      return scan::kDown;
    case SDL_SCANCODE_KP_3:
      return scan::kPageDown;
    case SDL_SCANCODE_KP_0:
      return scan::kInsert;
    case SDL_SCANCODE_KP_PERIOD:
      return scan::kDelete;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return scan::kIntlBackslash;
    default:
      return 0;
  }
}

KeyDown MapKeyDown(SDL_Scancode scancode, uint16_t modifiers) {
  // AltGr (reported as Mode) types the layout's third-level characters, not Alt combinations.
  const bool altGr = (modifiers & KMOD_MODE) != 0;
  const pc::Modifiers held{.shift = (modifiers & KMOD_SHIFT) != 0,
                           .ctrl = (modifiers & KMOD_CTRL) != 0 && !altGr,
                           .alt = (modifiers & KMOD_ALT) != 0 && !altGr};
  const bool numLock = (modifiers & KMOD_NUM) != 0;

  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      // With AltGr held.alt is false, so AltGr and Enter still type Enter.
      if (held.alt) return {Action::kFullscreen, {}};
      return Pair(13, scan::kEnter);
    case SDL_SCANCODE_ESCAPE:
      return Pair(27, scan::kEsc);
    case SDL_SCANCODE_BACKSPACE:
      return Pair(8, scan::kBackspace);
    case SDL_SCANCODE_TAB:
      // The answer is used unchecked: SpecialKey must have a pair for Tab, and below for F1 to
      // F12, whatever modifiers are held.
      return Pair(*pc::SpecialKey(scan::kTab, held));
    case SDL_SCANCODE_PRINTSCREEN:
      return {Action::kScreenshot, {}};
    default:
      break;
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    // FunctionKey counts from 1: F1 gives 0 + 1, F12 gives 11 + 1.
    return Pair(*pc::SpecialKey(scan::FunctionKey(scancode - SDL_SCANCODE_F1 + 1), held));
  }
  // Must come before the text step: the keypad keys have codes in PcScanCode too, and without Num
  // Lock they would be taken for printable ones.
  if (const auto navigation = NavigationScan(scancode, numLock)) return Extended(*navigation);

  const uint8_t code = PcScanCode(scancode);
  if (code == 0) return {};
  if (held.alt || held.ctrl) {
    if (const auto pair = pc::ChordKey(code, held)) return Pair(*pair);
    return {};
  }
  // The character is left at 0, since the layout decides it and the text event brings it.
  return {Action::kText, {0, code}};
}

std::vector<uint8_t> Utf8ToPc(std::string_view text) {
  std::vector<uint8_t> out;
  while (!text.empty()) {
    const pc::Utf8Read read = pc::ReadUtf8(text);
    // Each turn takes at least one byte off the text, readable or not, so the loop comes to an
    // end.
    if (read.length == 0) {
      text.remove_prefix(1);  // not UTF-8: skip the byte
      continue;
    }
    text.remove_prefix(read.length);
    // A character that converts to 0 is dropped, so the result can be shorter than the text, or
    // empty.
    if (const uint8_t character = pc::Cp437FromUnicode(read.code)) out.push_back(character);
  }
  return out;
}

}  // namespace zentrova::hosts
