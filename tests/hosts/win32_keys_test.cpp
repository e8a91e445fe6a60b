// Windows' key messages to the PC keyboard's pairs.

#include <gtest/gtest.h>

#include "hosts/win32/win32_keys.h"

namespace zentrova::hosts {
namespace {

using Action = Win32KeyDown::Action;

// A key whose pair is known without the keyboard layout. Character 0 marks a key that types
// nothing, as with F1, whose pair is 0 and 59.
Win32KeyDown Pair(uint8_t character, uint8_t scan) {
  return {Action::kPair, {character, scan}};
}
// A key whose character the layout must supply: only the scan code is settled here and the
// character stays 0. Keypad 8 with Num Lock expects scan 72, which is 0x48 in the table's input
// column.
Win32KeyDown Text(uint8_t scan) {
  return {Action::kText, {0, scan}};
}

// Each flag defaults to false, so a row names only the keys it holds down.
struct Held {
  bool shift = false, ctrl = false, alt = false, altGr = false, numLock = false;
};
Win32Key Key(uint8_t scan, bool extended, Held held = {}) {
  Win32Key key;
  key.scan = scan;
  key.extended = extended;
  key.shift = held.shift;
  key.ctrl = held.ctrl;
  key.alt = held.alt;
  key.altGr = held.altGr;
  key.numLock = held.numLock;
  return key;
}

// The rows give scan codes in hex and expect pairs in decimal. Most plain keys keep their number,
// 0x1C becoming 28, while Alt, Shift and the keys F11 and F12 can move it: F10 is 68 alone and 113
// with Alt. Scan 0x48 appears three times because E0 and Num Lock together decide whether it is an
// arrow or a digit. An expected value of {} is a default Win32KeyDown.
TEST(Win32Keys, KeyMessagesGiveThePcPairs) {
  const Held alt{.alt = true};
  const Held ctrl{.ctrl = true};
  const Held shift{.shift = true};
  const Held numLock{.numLock = true};
  const struct {
    const char* name;
    Win32Key key;
    Win32KeyDown expected;
  } cases[] = {
      {"Enter", Key(0x1C, false), Pair(13, 28)},
      {"keypad Enter (E0)", Key(0x1C, true, numLock), Pair(13, 28)},
      {"Alt+Enter", Key(0x1C, false, alt), {Action::kFullscreen, {}}},
      {"Esc", Key(0x01, false), Pair(27, 1)},
      {"Backspace", Key(0x0E, false), Pair(8, 14)},
      {"Tab", Key(0x0F, false), Pair(9, 15)},
      {"Shift+Tab", Key(0x0F, false, shift), Pair(0, 15)},
      {"F1", Key(0x3B, false), Pair(0, 59)},
      {"F10", Key(0x44, false), Pair(0, 68)},
      {"Alt+F10 (a SYS message)", Key(0x44, false, alt), Pair(0, 113)},
      {"Shift+F1", Key(0x3B, false, shift), Pair(0, 84)},
      {"F11", Key(0x57, false), Pair(0, 133)},
      {"F12", Key(0x58, false), Pair(0, 134)},
      {"Up (E0)", Key(0x48, true), Pair(0, 72)},
      {"Up (E0) with Num Lock", Key(0x48, true, numLock), Pair(0, 72)},
      {"Delete (E0)", Key(0x53, true), Pair(0, 83)},
      {"keypad 8 without Num Lock", Key(0x48, false), Pair(0, 72)},
      {"keypad . without Num Lock", Key(0x53, false), Pair(0, 83)},
      {"keypad 8 with Num Lock types", Key(0x48, false, numLock), Text(72)},
      {"keypad 5", Key(0x4C, false), Text(76)},
      {"keypad -", Key(0x4A, false), Text(74)},
      {"keypad +", Key(0x4E, false, numLock), Text(78)},
      {"keypad *", Key(0x37, false), Text(55)},
      {"keypad / (E0)", Key(0x35, true), Text(53)},
      {"PrintScreen (E0 37)", Key(0x37, true), {Action::kScreenshot, {}}},
      {"a letter types its layout's character", Key(0x10, false), Text(16)},
      {"Space", Key(0x39, false), Text(57)},
      {"the key beside the left Shift", Key(0x56, false), Text(86)},
      {"AltGr is the layout's, not Ctrl+Alt",
       Key(0x10, false, {.ctrl = true, .alt = true, .altGr = true}), Text(16)},
      {"Ctrl+C", Key(0x2E, false, ctrl), Pair(3, 46)},
      {"Alt+X", Key(0x2D, false, alt), Pair(0, 45)},
      {"Alt+1", Key(0x02, false, alt), Pair(0, 120)},
      {"Alt+=", Key(0x0D, false, alt), Pair(0, 131)},
      {"Alt+Space is no PC key", Key(0x39, false, alt), {}},
      {"Alt with a keypad digit is no PC key",
       Key(0x47, false, {.alt = true, .numLock = true}),
       {}},
      {"left Shift", Key(0x2A, false, shift), {}},
      {"right Ctrl (E0)", Key(0x1D, true, ctrl), {}},
      {"right Alt (E0)", Key(0x38, true, alt), {}},
      {"left Windows key (E0)", Key(0x5B, true), {}},
      {"Num Lock (E0 45 on Windows)", Key(0x45, true), {}},
      {"Caps Lock", Key(0x3A, false), {}},
      {"no scan code", Key(0x00, false), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Win32KeyDown got = MapWin32Key(c.key);
    // Compared as integers, so that a failure prints readable numbers for the scoped enum.
    EXPECT_EQ(static_cast<int>(got.action), static_cast<int>(c.expected.action));
    EXPECT_EQ(got.pair.character, c.expected.pair.character);
    EXPECT_EQ(got.pair.scan, c.expected.pair.scan);
  }
}

// The low 16 bits hold the repeat count, bits 16 to 23 the scan code and bit 24 the E0 flag.
// 0x01480001 therefore splits into count 1, scan 0x48 and extended. The further bits set here, 29
// and 30, must not leak into the scan code.
TEST(Win32Keys, TheScanCodeAndE0ComeFromTheMessage) {
  // Up on the cursor block: repeat count 1, scan 0x48, extended; a repeat (bit 30) too.
  const Win32Key up = Win32Key::FromMessage(0x01480001u | (1u << 30));
  EXPECT_EQ(up.scan, 0x48);
  EXPECT_TRUE(up.extended);
  // The keypad's 8: the same scan code without E0 is another key for the typematic.
  const Win32Key keypad = Win32Key::FromMessage(0x00480001u | (1u << 29));
  EXPECT_EQ(keypad.scan, 0x48);
  EXPECT_FALSE(keypad.extended);
  // Since both scans are 0x48, the ids can differ only if the extended flag is part of them.
  EXPECT_NE(up.id(), keypad.id());
}

// The input is a UTF-16 unit and the result a byte of the PC's own set, so beyond ASCII the
// numbers part: é is 0xE9 in Unicode but 0x82 here. A result of 0 means that the unit has no
// counterpart.
TEST(Win32Keys, CharactersInThePcCharacterSet) {
  EXPECT_EQ(PcCharacterOf(u'a'), 'a');
  EXPECT_EQ(PcCharacterOf(u'é'), 0x82);
  EXPECT_EQ(PcCharacterOf(u'£'), 0x9C);
  EXPECT_EQ(PcCharacterOf(u'€'), 0);    // not in the PC character set
  EXPECT_EQ(PcCharacterOf(0xD83D), 0);  // half of a surrogate pair
}

}  // namespace
}  // namespace zentrova::hosts
