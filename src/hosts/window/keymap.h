#pragma once
// SDL key events to the PC keyboard's (character, scan code) pairs, and the typematic repeat.

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

// The PC keyboard's own repeat: while the last key pressed is held it is typed again after
// the delay, then `rate` times a second, whatever the desktop's repeat is.
class Typematic {
 public:
  void Press(int key, pc::KeyPair pair, int64_t now);
  void Release(int key);
  void ReleaseAll() { held_.reset(); }
  // Repeats due by `now`; advances past them.
  int Due(int64_t now, int delayMs, int rate);
  pc::KeyPair pair() const { return held_ ? held_->pair : pc::KeyPair{}; }
  // When the next repeat is due (INT64_MAX when no key is held).
  int64_t NextDue(int delayMs, int rate) const;

 private:
  struct Held {
    int key;
    pc::KeyPair pair;
    int64_t pressed;
    int64_t repeats;  // typed so far
  };
  static int64_t RepeatAt(const Held& held, int64_t n, int delayMs, int rate);
  std::optional<Held> held_;
};

}  // namespace zentrova::hosts
