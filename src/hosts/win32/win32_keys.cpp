#include "hosts/win32/win32_keys.h"

#include "pc/bios_keys.h"
#include "pc/cp437.h"
#include "pc/scan_codes.h"

namespace zentrova::hosts {

namespace {

using Action = Win32KeyDown::Action;
namespace scan = pc::scan;

constexpr uint8_t kPrintScreen = 0x37;  // after E0; alone it is the keypad's *
constexpr uint8_t kF10 = 0x44, kF11 = 0x57, kF12 = 0x58;

Win32KeyDown Pair(uint8_t character, uint8_t code) {
  return {Action::kPair, {character, code}};
}
Win32KeyDown Pair(pc::KeyPair pair) {
  return {Action::kPair, pair};
}
Win32KeyDown Text(uint8_t code) {
  return {Action::kText, {0, code}};
}

// The keys of the main block that type a character, by their own code.
bool Printable(uint8_t code) {
  return (code >= 0x02 && code <= 0x0D) || (code >= 0x10 && code <= 0x1B) ||
         (code >= 0x1E && code <= 0x29) || (code >= 0x2B && code <= 0x35) || code == scan::kSpace ||
         code == scan::kIntlBackslash;
}

}  // namespace

Win32KeyDown MapWin32Key(const Win32Key& key) {
  const pc::Modifiers held{
      .shift = key.shift, .ctrl = key.ctrl && !key.altGr, .alt = key.alt && !key.altGr};
  const uint8_t code = key.scan;
  switch (code) {
    case scan::kEnter:  // the keypad's Enter too (E0)
      if (held.alt) return {Action::kFullscreen, {}};
      return Pair(13, scan::kEnter);
    case scan::kEsc:
      return Pair(27, scan::kEsc);
    case scan::kBackspace:
      return Pair(8, scan::kBackspace);
    case scan::kTab:
      return Pair(*pc::SpecialKey(scan::kTab, held));
    default:
      break;
  }
  if (code >= scan::FunctionKey(1) && code <= kF10) {
    return Pair(*pc::SpecialKey(code, held));
  }
  if (code == kF11 || code == kF12) {
    return Pair(*pc::SpecialKey(scan::FunctionKey(code == kF11 ? 11 : 12), held));
  }
  if (key.extended) {
    if (code == kPrintScreen) return {Action::kScreenshot, {}};
    if (scan::IsCursorKey(code)) return Pair(0, code);
    // The keypad's / types as the main block's; the rest after E0 are the right Ctrl and Alt,
    // the Windows and menu keys, Num Lock.
    if (code != scan::kSlash) return {};
  }
  // The keypad is a second cursor block without Num Lock; with it, and its -, 5, + and *
  // always, it types the characters WM_CHAR brings.
  const bool keypad = code == scan::kKeypadStar || (code >= scan::kHome && code <= scan::kDelete);
  if (keypad && !key.extended && !key.numLock && scan::IsCursorKey(code)) return Pair(0, code);
  if (!keypad && !Printable(code)) return {};  // Shift, Ctrl, Alt, the locks
  if (held.alt || held.ctrl) {
    if (const auto pair = pc::ChordKey(code, held)) return Pair(*pair);
    return {};
  }
  return Text(code);
}

uint8_t PcCharacterOf(uint16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDFFF) return 0;
  return pc::Cp437FromUnicode(unit);
}

}  // namespace zentrova::hosts
