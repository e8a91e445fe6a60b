#pragma once
// A browser's keyboard events (KeyboardEvent.code, .key and the modifiers) as the PC keyboard's
// (character, scan code) pairs. No browser headers: the page passes the strings in.

#include <string_view>

#include "pc/keyboard.h"

namespace zentrova::hosts {

struct DomKey {
  std::string_view code;  // the key's position: "KeyA", "Digit1", "ArrowUp", "Numpad7" ...
  std::string_view key;   // what it types in the layout: "a", "A", "+", "Enter", "Dead" ...
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool altGraph = false;  // AltGr held: the layout's third-level characters, not Alt or Ctrl
};

struct DomKeyAction {
  enum class Kind {
    kNone,        // not a PC key: the browser may have it
    kPair,        // type `pair`
    kFullscreen,  // Alt+Enter
    kScreenshot,  // PrintScreen
  } kind = Kind::kNone;
  pc::KeyPair pair;
  bool operator==(const DomKeyAction& other) const {
    return kind == other.kind && pair.character == other.pair.character &&
           pair.scan == other.pair.scan;
  }
};

// By position for extended keys and Alt or Ctrl combinations, by the layout's character for
// printable keys. Ctrl+[ also types Esc, for fullscreen, where the browser keeps Esc itself.
DomKeyAction MapDomKey(const DomKey& event);

// The browser's own keys that the program has no use for: F5, F6, F7, F10, F11, F12 with any
// modifiers, and Ctrl with R, L, K, F, P, S, D or U. The page leaves them to the browser, even
// where the PC would have a pair for them (F1, F3, F4, F9, Alt and the letters are the program's).
bool BrowserKeeps(const DomKey& event);

// The PC character of one key text (UTF-8 of a single character); 0 when the PC has none.
uint8_t PcCharacterOf(std::string_view text);

}  // namespace zentrova::hosts
