#pragma once
// What a terminal sends, as the PC keyboard's (character, scan code) pairs: the forms of xterm,
// the VT220, the Linux console and rxvt, Alt as an ESC prefix, and kitty's CSI u reports with
// presses, repeats and releases. Answers to the terminal queries are picked out on the way.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"

namespace zentrova::hosts {

struct TermKey {
  enum class Event { kPress, kRepeat, kRelease } event = Event::kPress;
  pc::KeyPair pair;
  // Which key it is, to match a release to its press (the kitty key code, else the pair).
  uint32_t key = 0;
  bool operator==(const TermKey& other) const {
    return event == other.event && pair.character == other.pair.character &&
           pair.scan == other.pair.scan && key == other.key;
  }
};

struct Decoded {
  std::vector<TermKey> keys;
  // Whole control strings and reports that are no key: CSI ? ... c, CSI ? ... $y, CSI ? ... u,
  // DCS ... ST, OSC ... ST, APC ... ST, without their introducer and terminator's ESC.
  std::vector<std::string> replies;
};

class KeyDecoder {
 public:
  // Bytes as read. What is complete is decoded; a sequence cut short waits for the next read.
  void Feed(std::string_view bytes, Decoded& out);
  // True when bytes are held that more bytes could complete (a lone ESC, a cut sequence).
  bool Waiting() const { return !held_.empty(); }
  // Latin-1's letters from U+00C1 (0x80 | 'A') are Alt with the letter (xterm's eight-bit meta,
  // in UTF-8). Only for a terminal known to send them so: nowhere does the program take a
  // character beyond ASCII as text (the screens and the editor read keys and compare them with
  // ASCII letters, digits and the special keys), so there they can mean nothing else.
  void AcceptEightBitMeta(bool on) { eightBitMeta_ = on; }
  // Nothing came in time: the bytes held are taken as typed (a lone ESC is the Esc key).
  void Expire(Decoded& out);

 private:
  // Decodes one key or reply at the front of `held_`. Returns the bytes used; 0 when the front
  // is a sequence cut short and `final` is false.
  size_t DecodeOne(bool final, Decoded& out);
  std::string held_;
  bool eightBitMeta_ = false;
};

}  // namespace zentrova::hosts
