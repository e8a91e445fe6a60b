#pragma once
// SDL key events to the PC keyboard's (character, scan code) pairs, and the typematic repeat.

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "hosts/shared/typematic.h"
#include "pc/pc.h"

namespace zentrova::hosts {

// What a key press means to the window.
struct KeyDown {
  enum class Action {
    kNone,        // not a PC key
    kPair,        // type `pair`
    kText,        // a printable key: its character comes with the text event (the layout's)
    kFullscreen,  // Alt+Enter
    kScreenshot,  // PrintScreen
  } action = Action::kNone;
  pc::KeyPair pair;
  bool operator==(const KeyDown&) const = default;
};

// By key position: extended keys, Alt and Ctrl combinations, Enter, Esc, Backspace, Tab.
KeyDown MapKeyDown(SDL_Scancode scancode, uint16_t modifiers);

// The set 1 scan code of the key at this position on a PC keyboard (0 when it has none).
uint8_t PcScanCode(SDL_Scancode scancode);

// The characters of a text event in the PC character set; characters it lacks are dropped.
std::vector<uint8_t> Utf8ToPc(std::string_view text);

}  // namespace zentrova::hosts
