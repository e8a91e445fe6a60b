#pragma once
// Windows' key messages to the PC keyboard's (character, scan code) pairs: pure, no Win32. The
// scan code comes straight from the message (lParam bits 16-23, the E0 prefix in bit 24), so the
// key's position is the PC's whatever the layout; the character of a printable key is the
// layout's and comes with the WM_CHAR that follows.

#include <cstdint>

#include "pc/keyboard.h"

namespace zentrova::hosts {

struct Win32Key {
  uint8_t scan = 0;       // set 1, as the keyboard sent it
  bool extended = false;  // after E0: the cursor block, the right Ctrl and Alt, keypad / and Enter
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool altGr = false;  // Windows reports AltGr as Ctrl and Alt together; it types characters
  bool numLock = false;

  // From a WM_KEYDOWN or WM_SYSKEYDOWN lParam and the modifiers held.
  static Win32Key FromMessage(uint32_t lParam) {
    Win32Key key;
    key.scan = static_cast<uint8_t>((lParam >> 16) & 0xFF);
    key.extended = ((lParam >> 24) & 1) != 0;
    return key;
  }
  // One identity a key: the typematic's.
  int id() const { return scan | (extended ? 0x100 : 0); }
};

// What a key press means to the window.
struct Win32KeyDown {
  enum class Action {
    kNone,        // not a PC key
    kPair,        // type `pair`
    kText,        // a printable key: its character comes with WM_CHAR; `pair.scan` is its code
    kFullscreen,  // Alt+Enter
    kScreenshot,  // PrintScreen
  } action = Action::kNone;
  pc::KeyPair pair;
  bool operator==(const Win32KeyDown& other) const {
    return action == other.action && pair.character == other.pair.character &&
           pair.scan == other.pair.scan;
  }
};

Win32KeyDown MapWin32Key(const Win32Key& key);

// A UTF-16 unit of WM_CHAR in the PC character set, 0 where it has none (a surrogate half too).
uint8_t PcCharacterOf(uint16_t unit);

}  // namespace zentrova::hosts
