/*
 * Works out the character and scan code a key delivers from its scan code and the modifiers held,
 * keeping no state. An extended key has character 0 and is told by its second byte alone.
 * SpecialKey and ChordKey answer for different groups of keys, and nullopt from both leaves the
 * key to the caller.
 */
#include "pc/bios_keys.h"

#include "pc/scan_codes.h"

namespace zentrova::pc {

namespace {

KeyPair Extended(int scanCode) {
  return {0, static_cast<uint8_t>(scanCode)};
}

}  // namespace

std::optional<KeyPair> SpecialKey(uint8_t scanCode, Modifiers held) {
  constexpr uint8_t kCarriageReturn = 13, kLineFeed = 10;
  switch (scanCode) {
    case scan::kEsc:
      return held.alt ? Extended(scanCode) : KeyPair{27, scanCode};
    case scan::kEnter:
      return held.alt ? Extended(scanCode)
                      : KeyPair{held.ctrl ? kLineFeed : kCarriageReturn, scanCode};
    case scan::kBackspace:
      return held.alt ? Extended(scanCode) : KeyPair{8, scanCode};
    case scan::kTab:
      return held.shift ? Extended(scanCode) : KeyPair{9, scanCode};
    default:
      break;
  }
  // FunctionNumber's 0 means no function key. The code is built anew from the number because it
  // changes with the modifier.
  if (const int number = scan::FunctionNumber(scanCode)) {
    using scan::Modifier;
    return Extended(scan::FunctionKey(number, held.alt     ? Modifier::kAlt
                                              : held.ctrl  ? Modifier::kCtrl
                                              : held.shift ? Modifier::kShift
                                                           : Modifier::kNone));
  }
  if (scan::IsCursorKey(scanCode)) {
    return Extended(held.alt    ? scanCode + scan::kAltCursor
                    : held.ctrl ? scan::kCtrlCursor[scanCode - scan::kHome]
                                : scanCode);
  }
  return std::nullopt;
}

std::optional<KeyPair> ChordKey(uint8_t scanCode, Modifiers held) {
  const char letter = scan::LetterOf(scanCode);
  if (held.alt) {
    if (letter != 0) return Extended(scanCode);
    // Signed, so that a code before the row turns negative and is refused.
    const int topRow = scanCode - scan::kRowStart[0];
    if (topRow >= 0 && topRow < static_cast<int>(scan::kRows[0].size())) {
      return Extended(scan::kAltTopRow + topRow);
    }
    return std::nullopt;
  }
  // Ctrl+A gives 1, Ctrl+C 3 and Ctrl+Z 26; the scan code stays the key's own.
  if (held.ctrl && letter != 0) return KeyPair{static_cast<uint8_t>(letter - 'a' + 1), scanCode};
  return std::nullopt;
}

}  // namespace zentrova::pc
