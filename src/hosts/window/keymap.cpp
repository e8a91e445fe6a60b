/*
 * Turns SDL key positions and modifiers into what the window should do, and the UTF-8 of text
 * events into code page 437 bytes. MapKeyDown settles keys whose meaning does not depend on the
 * keyboard layout; for a printable key it answers kText, and the window then waits for the text
 * event and passes it through Utf8ToPc. PcScanCode supplies the scan code on both routes, so the
 * pair typed carries the key's position as well as its character.
 */
#include "hosts/window/keymap.h"

#include <algorithm>
#include <climits>

#include "pc/cp437.h"
#include "pc/scan_codes.h"

namespace zentrova::hosts {

namespace {

using Action = KeyDown::Action;
namespace scan = pc::scan;

KeyDown Pair(uint8_t character, uint8_t code) {
  return {Action::kPair, {character, code}};
}
// Character 0 beside a scan code is how the PC BIOS reports a key that has no character, such as
// an arrow.
KeyDown Extended(uint8_t code) {
  return Pair(0, code);
}

KeyDown FunctionKey(int index, bool shift, bool ctrl, bool alt) {
  // Only one modifier counts: Alt wins over Ctrl, and Ctrl over Shift.
  const auto with = alt     ? scan::Modifier::kAlt
                    : ctrl  ? scan::Modifier::kCtrl
                    : shift ? scan::Modifier::kShift
                            : scan::Modifier::kNone;
  return Extended(scan::FunctionKey(index + 1, with));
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
  // With Num Lock on, the keypad digits are left to MapKeyDown's last step, which treats them as
  // printable keys.
  if (numLock) return std::nullopt;
  // Without Num Lock the keypad is a second cursor block: on the PC its keys carry the cursor
  // block's scan codes, so their own codes serve. The 5 has no cursor meaning.
  const bool keypadDigit = scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0;
  if ((keypadDigit && scancode != SDL_SCANCODE_KP_5) || scancode == SDL_SCANCODE_KP_PERIOD) {
    return PcScanCode(scancode);
  }
  return std::nullopt;
}

}  // namespace

uint8_t PcScanCode(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    // A table is needed because PC scan codes follow the keyboard's rows, not the alphabet.
    return scan::kLetters[scancode - SDL_SCANCODE_A];
  }
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    // SDL numbers this row 1 to 9 and then 0, the order of the PC's keys, so 0 lands nine codes
    // after 1.
    return static_cast<uint8_t>(scan::kRowStart[0] + (scancode - SDL_SCANCODE_1));
  }
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE:
      return scan::kEsc;
    case SDL_SCANCODE_MINUS:
      return 12;
    case SDL_SCANCODE_EQUALS:
      return 13;
    case SDL_SCANCODE_BACKSPACE:
      return scan::kBackspace;
    case SDL_SCANCODE_TAB:
      return scan::kTab;
    case SDL_SCANCODE_LEFTBRACKET:
      return 26;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 27;
    case SDL_SCANCODE_RETURN:
      return scan::kEnter;
    // In set 1 the keypad's Enter and slash differ from the main keys only by a prefix byte, which
    // a single returned byte cannot hold.
    case SDL_SCANCODE_KP_ENTER:
      return scan::kEnter;
    case SDL_SCANCODE_SEMICOLON:
      return 39;
    case SDL_SCANCODE_APOSTROPHE:
      return 40;
    case SDL_SCANCODE_GRAVE:
      return 41;
    case SDL_SCANCODE_BACKSLASH:
      return scan::kBackslash;
    case SDL_SCANCODE_NONUSHASH:
      return 43;
    case SDL_SCANCODE_COMMA:
      return 51;
    case SDL_SCANCODE_PERIOD:
      return 52;
    case SDL_SCANCODE_SLASH:
      return 53;
    case SDL_SCANCODE_KP_DIVIDE:
      return 53;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 55;
    case SDL_SCANCODE_SPACE:
      return scan::kSpace;
    // The keypad codes run from 71 to 83 row by row, with minus and plus ending the first two
    // rows. NavigationScan relies on them: keypad 8 gives 72, the code of cursor up.
    case SDL_SCANCODE_KP_7:
      return 71;
    case SDL_SCANCODE_KP_8:
      return 72;
    case SDL_SCANCODE_KP_9:
      return 73;
    case SDL_SCANCODE_KP_MINUS:
      return 74;
    case SDL_SCANCODE_KP_4:
      return 75;
    case SDL_SCANCODE_KP_5:
      return 76;
    case SDL_SCANCODE_KP_6:
      return 77;
    case SDL_SCANCODE_KP_PLUS:
      return 78;
    case SDL_SCANCODE_KP_1:
      return 79;
    case SDL_SCANCODE_KP_2:
      return 80;
    case SDL_SCANCODE_KP_3:
      return 81;
    case SDL_SCANCODE_KP_0:
      return 82;
    case SDL_SCANCODE_KP_PERIOD:
      return 83;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 86;
    default:
      return 0;
  }
}

KeyDown MapKeyDown(SDL_Scancode scancode, uint16_t modifiers) {
  // AltGr (reported as Mode) types the layout's third-level characters, not Alt combinations.
  const bool altGr = (modifiers & KMOD_MODE) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0 && !altGr;
  // Ctrl is dropped along with Alt, so that a letter typed with AltGr gets past both branches
  // below and ends as kText.
  const bool ctrl = (modifiers & KMOD_CTRL) != 0 && !altGr;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool numLock = (modifiers & KMOD_NUM) != 0;

  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (alt) return {Action::kFullscreen, {}};
      return Pair(13, scan::kEnter);
    case SDL_SCANCODE_ESCAPE:
      return Pair(27, scan::kEsc);
    case SDL_SCANCODE_BACKSPACE:
      return Pair(8, scan::kBackspace);
    case SDL_SCANCODE_TAB:
      return shift ? Extended(scan::kTab) : Pair(9, scan::kTab);
    case SDL_SCANCODE_PRINTSCREEN:
      return {Action::kScreenshot, {}};
    default:
      break;
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    return FunctionKey(scancode - SDL_SCANCODE_F1, shift, ctrl, alt);
  }
  // This must come before the general lookup, which would treat the keypad as printable. Keypad 7
  // without Num Lock becomes character 0 with scan code 71.
  if (const auto navigation = NavigationScan(scancode, numLock)) return Extended(*navigation);

  const uint8_t code = PcScanCode(scancode);
  if (code == 0) return {};
  // Alt is tested before Ctrl, so a letter with both held counts as an Alt combination.
  if (alt) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return Extended(code);
    // Alt with the top row: 1..0, - and = read as 120..131.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
      // Alt+5 is 120 + 4 = 124.
      return Extended(static_cast<uint8_t>(scan::kAltTopRow + (scancode - SDL_SCANCODE_1)));
    }
    if (scancode == SDL_SCANCODE_MINUS) return Extended(scan::kAltTopRow + 10);
    if (scancode == SDL_SCANCODE_EQUALS) return Extended(scan::kAltTopRow + 11);
    return {};
  }
  if (ctrl) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
      // Ctrl with a letter types its place in the alphabet: Ctrl+C gives 3 and Ctrl+Z gives 26.
      return Pair(static_cast<uint8_t>(1 + (scancode - SDL_SCANCODE_A)), code);
    }
    return {};
  }
  return {Action::kText, {0, code}};
}

std::vector<uint8_t> Utf8ToPc(std::string_view text) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // The high bits of the lead byte tell the length of the sequence. A continuation byte in this
    // place gets 0 and is skipped below.
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || i + length > text.size()) {
      ++i;  // not UTF-8: skip the byte
      continue;
    }
    // The shift leaves only the lead byte's payload bits. For C3 A9 the mask is 1F, so code starts
    // at 3 and the loop makes it E9, the letter é.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
      code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    i += length;
    if (code >= 0x20 && code < 0x7F) {
      out.push_back(static_cast<uint8_t>(code));
      continue;
    }
    // ASCII was handled above, so only the upper half is searched and a match is at least 0x80. A
    // character without a match adds nothing to the result.
    for (int b = 0x80; b < 0x100; ++b) {
      if (pc::kCp437[b] == code) {
        out.push_back(static_cast<uint8_t>(b));
        break;
      }
    }
  }
  return out;
}

}  // namespace zentrova::hosts
