#pragma once
// What a key gives with Shift, Ctrl and Alt, as the PC BIOS keyboard delivers it, by the key's
// scan code. Each front-end finds the key and the modifiers in its own events and asks here; the
// character a printable key types alone or with Shift is the layout's, and stays the front-end's.

#include <cstdint>
#include <optional>

#include "pc/keyboard.h"

namespace zentrova::pc {

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Esc, Enter, Backspace, Tab, F1..F12 and the cursor block, which type the same pair on every
// layout; nullopt for the other keys. With several modifiers held Alt counts before Ctrl, Ctrl
// before Shift.
std::optional<KeyPair> SpecialKey(uint8_t scanCode, Modifiers held);

// Alt with a letter or the top row, Ctrl with a letter; nullopt for the other keys and
// combinations, and when neither Alt nor Ctrl is held. Alt counts before Ctrl.
std::optional<KeyPair> ChordKey(uint8_t scanCode, Modifiers held);

}  // namespace zentrova::pc
