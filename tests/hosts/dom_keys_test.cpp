// Browser keyboard events to the PC keyboard's pairs.

#include "hosts/web/dom_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace zentrova::hosts {
namespace {

using Kind = DomKeyAction::Kind;

// One browser event and the action it must give. Each row of the table fills the event by
// position, so a change to the order of DomKey's fields would silently turn one modifier into
// another.
struct Case {
  const char* name;
  // The physical key's code, then the character or key name, then the flags, which the rows use in
  // the order Alt, Ctrl, Shift, AltGr.
  DomKey event;
  DomKeyAction expected;
};

// Builds the usual expected result, a character with its scan code. Both go into single bytes, so
// the arguments must lie between 0 and 255.
DomKeyAction P(int character, int scan) {
  return {Kind::kPair, {static_cast<uint8_t>(character), static_cast<uint8_t>(scan)}};
}

TEST(MapDomKey, EventsReadAsThePcKeyboardPairs) {
  // A default-constructed action stands for an event that produces nothing, so these rows also pin
  // down DomKeyAction's default value.
  const DomKeyAction none{};
  // Character 0 marks a key known by its scan code alone. The function keys show the shifted
  // ranges: F1 is 59 plain and 84 with Shift, and Alt+F9 is 112.
  const Case cases[] = {
      {"letter", {"KeyD", "d"}, P('d', 32)},
      {"shifted letter", {"KeyD", "D", false, false, true}, P('D', 32)},
      {"layout's character: Z on a German Y key", {"KeyY", "z"}, P('z', 21)},
      {"plus on the = key", {"Equal", "+", false, false, true}, P('+', 13)},
      {"keypad plus", {"NumpadAdd", "+"}, P('+', 78)},
      {"keypad digit with Num Lock", {"Numpad7", "7"}, P('7', 71)},
      {"keypad without Num Lock is the cursor block", {"Numpad8", "ArrowUp"}, P(0, 72)},
      {"space", {"Space", " "}, P(' ', 57)},
      {"PC character beyond ASCII", {"Semicolon", "\xC3\xA9"}, P(0x82, 39)},
      {"character the PC lacks", {"KeyE", "\xE2\x82\xAC"}, none},
      {"dead key", {"BracketLeft", "Dead"}, none},
      {"Alt+X", {"KeyX", "x", true}, P(0, 45)},
      {"Alt+Shift+F reads as Alt+F", {"KeyF", "F", true, false, true}, P(0, 33)},
      {"Alt with a macOS option character", {"KeyX", "\xE2\x89\x88", true}, P(0, 45)},
      {"Alt+1", {"Digit1", "1", true}, P(0, 120)},
      {"Alt+0", {"Digit0", "0", true}, P(0, 129)},
      {"Alt+=", {"Equal", "=", true}, P(0, 131)},
      {"Alt+comma is no PC key", {"Comma", ",", true}, none},
      {"Alt with a keypad digit is no PC key", {"Numpad7", "7", true}, none},
      {"a keypad key the PC lacks, as a cursor key, is no PC key", {"NumpadEqual", "Home"}, none},
      {"Ctrl+C", {"KeyC", "c", false, true}, P(3, 46)},
      {"Ctrl+[ types Esc", {"BracketLeft", "[", false, true}, P(27, 1)},
      {"AltGr character is text", {"KeyQ", "@", true, true, false, true}, P('@', 16)},
      {"Esc", {"Escape", "Escape"}, P(27, 1)},
      {"Enter", {"Enter", "Enter"}, P(13, 28)},
      {"keypad Enter", {"NumpadEnter", "Enter"}, P(13, 28)},
      {"Alt+Enter", {"Enter", "Enter", true}, {Kind::kFullscreen, {}}},
      {"Backspace", {"Backspace", "Backspace"}, P(8, 14)},
      {"Tab", {"Tab", "Tab"}, P(9, 15)},
      {"Shift+Tab", {"Tab", "Tab", false, false, true}, P(0, 15)},
      {"F1", {"F1", "F1"}, P(0, 59)},
      {"F10", {"F10", "F10"}, P(0, 68)},
      {"Shift+F1", {"F1", "F1", false, false, true}, P(0, 84)},
      {"Alt+F9", {"F9", "F9", true}, P(0, 112)},
      {"F12", {"F12", "F12"}, P(0, 134)},
      {"F13 is none", {"F13", "F13"}, none},
      {"up", {"ArrowUp", "ArrowUp"}, P(0, 72)},
      {"Delete", {"Delete", "Delete"}, P(0, 83)},
      {"PrintScreen", {"PrintScreen", "PrintScreen"}, {Kind::kScreenshot, {}}},
      {"a modifier alone", {"ShiftLeft", "Shift", false, false, true}, none},
      {"unknown code", {"", "x"}, none},
  };
  for (const Case& c : cases) {
    const DomKeyAction got = MapDomKey(c.event);
    // The bytes are widened to int because a stream would print a uint8_t as a raw character, and
    // 0 or 27 would be unreadable in the message.
    EXPECT_EQ(got, c.expected) << c.name << ": got kind " << static_cast<int>(got.kind) << " ("
                               << int{got.pair.character} << ", " << int{got.pair.scan} << ")";
  }
}

// Zero is the answer for everything that is not exactly one character the PC has, so a caller
// needs no separate error.
TEST(PcCharacterOf, OneCharacterOfUtf8OrNothing) {
  EXPECT_EQ(PcCharacterOf("a"), 'a');
  // The two bytes decode to U+00FC, which has the number 0x81 in the PC's character set. The
  // result is that number, not the Unicode one.
  EXPECT_EQ(PcCharacterOf("\xC3\xBC"), 0x81);      // u with diaeresis
  EXPECT_EQ(PcCharacterOf("\xE2\x96\x88"), 0xDB);  // full block
  EXPECT_EQ(PcCharacterOf(""), 0);
  EXPECT_EQ(PcCharacterOf("ab"), 0);        // a key name, not a character
  EXPECT_EQ(PcCharacterOf("\xC3"), 0);      // cut short
  EXPECT_EQ(PcCharacterOf("\xC3\x41"), 0);  // bad continuation
  EXPECT_EQ(PcCharacterOf("\x07"), 0);      // control character
}

}  // namespace
}  // namespace zentrova::hosts
