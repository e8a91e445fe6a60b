// SDL key events to the PC keyboard's pairs, and the PC's own key repeat.
#ifdef ZENTROVA_HAVE_WINDOW

#include <gtest/gtest.h>

#include <string>

#include "hosts/window/keymap.h"

namespace zentrova::hosts {
namespace {

using Action = KeyDown::Action;

KeyDown Pair(uint8_t character, uint8_t scan) {
  return {Action::kPair, {character, scan}};
}
// The character stays 0 because the key alone does not settle it: the keyboard layout does, so the
// scan code is all that a key-down can give here.
KeyDown Text(uint8_t scan) {
  return {Action::kText, {0, scan}};
}

TEST(WindowKeys, KeyDownsGiveThePcPairs) {
  const struct {
    const char* name;
    SDL_Scancode scancode;
    // KMOD bits, ORed together. Num Lock is set in some cases to show where it matters: keypad 8
    // gives the pair {0, 72} without it and text with it, while F10 stays {0, 68}.
    uint16_t mod;
    // The pair is compared for every action, so fullscreen, screenshot and the ignored keys must
    // leave it at its default too.
    KeyDown expected;
  } cases[] = {
      {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, Pair(13, 28)},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NUM, Pair(13, 28)},
      {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, Pair(27, 1)},
      {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, Pair(8, 14)},
      {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, Pair(9, 15)},
      {"Shift+Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, Pair(0, 15)},
      {"F1", SDL_SCANCODE_F1, KMOD_NONE, Pair(0, 59)},
      {"F3", SDL_SCANCODE_F3, KMOD_NONE, Pair(0, 61)},
      {"F10", SDL_SCANCODE_F10, KMOD_NUM, Pair(0, 68)},
      {"F11", SDL_SCANCODE_F11, KMOD_NONE, Pair(0, 133)},
      {"F12", SDL_SCANCODE_F12, KMOD_NONE, Pair(0, 134)},
      {"Shift+F1", SDL_SCANCODE_F1, KMOD_RSHIFT, Pair(0, 84)},
      {"Alt+F4", SDL_SCANCODE_F4, KMOD_LALT, Pair(0, 107)},
      {"Up", SDL_SCANCODE_UP, KMOD_NONE, Pair(0, 72)},
      {"Down", SDL_SCANCODE_DOWN, KMOD_NONE, Pair(0, 80)},
      {"Left", SDL_SCANCODE_LEFT, KMOD_NONE, Pair(0, 75)},
      {"Right", SDL_SCANCODE_RIGHT, KMOD_NONE, Pair(0, 77)},
      {"Home", SDL_SCANCODE_HOME, KMOD_NONE, Pair(0, 71)},
      {"End", SDL_SCANCODE_END, KMOD_NONE, Pair(0, 79)},
      {"Page Up", SDL_SCANCODE_PAGEUP, KMOD_NONE, Pair(0, 73)},
      {"Page Down", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, Pair(0, 81)},
      {"Insert", SDL_SCANCODE_INSERT, KMOD_NONE, Pair(0, 82)},
      {"Delete", SDL_SCANCODE_DELETE, KMOD_NONE, Pair(0, 83)},
      {"keypad 8 without Num Lock", SDL_SCANCODE_KP_8, KMOD_NONE, Pair(0, 72)},
      {"keypad . without Num Lock", SDL_SCANCODE_KP_PERIOD, KMOD_NONE, Pair(0, 83)},
      {"keypad 8 with Num Lock types", SDL_SCANCODE_KP_8, KMOD_NUM, Text(72)},
      {"keypad +", SDL_SCANCODE_KP_PLUS, KMOD_NONE, Text(78)},
      {"keypad -", SDL_SCANCODE_KP_MINUS, KMOD_NUM, Text(74)},
      {"main -", SDL_SCANCODE_MINUS, KMOD_NONE, Text(12)},
      {"main + (Shift and =)", SDL_SCANCODE_EQUALS, KMOD_LSHIFT, Text(13)},
      {"Space", SDL_SCANCODE_SPACE, KMOD_NONE, Text(57)},
      {"a letter types its layout's character", SDL_SCANCODE_Q, KMOD_NONE, Text(16)},
      {"AltGr is the layout's, not Alt", SDL_SCANCODE_Q, KMOD_RALT | KMOD_MODE, Text(16)},
      {"Ctrl+C", SDL_SCANCODE_C, KMOD_LCTRL, Pair(3, 46)},
      {"Alt+1", SDL_SCANCODE_1, KMOD_LALT, Pair(0, 120)},
      {"Alt+=", SDL_SCANCODE_EQUALS, KMOD_LALT, Pair(0, 131)},
      {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, {Action::kFullscreen, {}}},
      {"PrintScreen", SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, {Action::kScreenshot, {}}},
      {"a key the PC lacks", SDL_SCANCODE_APPLICATION, KMOD_NONE, {}},
      {"Alt+Space is no PC key", SDL_SCANCODE_SPACE, KMOD_LALT, {}},
      {"Alt with a keypad digit is no PC key", SDL_SCANCODE_KP_7, KMOD_LALT | KMOD_NUM, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyDown got = MapKeyDown(c.scancode, c.mod);
    // Compared as ints so that a mismatch prints as two plain numbers.
    EXPECT_EQ(static_cast<int>(got.action), static_cast<int>(c.expected.action));
    EXPECT_EQ(got.pair.character, c.expected.pair.character);
    EXPECT_EQ(got.pair.scan, c.expected.pair.scan);
  }
}

TEST(WindowKeys, AltLettersGoByKeyPosition) {
  // The scan code of each letter's key on a PC keyboard, A to Z.
  const int expected[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (int i = 0; i < 26; ++i) {
    // SDL numbers the letter scancodes A to Z without gaps, so adding i walks through them: i = 16
    // is Q, whose entry is 16, the same scan code the table above expects for Q as text.
    const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i);
    // Right Alt by itself counts as Alt; with KMOD_MODE added, as in the AltGr case above, it
    // leaves the key to type text.
    for (const uint16_t alt : {KMOD_LALT, KMOD_RALT}) {
      const KeyDown got = MapKeyDown(scancode, alt | KMOD_NUM);
      SCOPED_TRACE(std::string("Alt+") + static_cast<char>('A' + i));
      EXPECT_EQ(static_cast<int>(got.action), static_cast<int>(Action::kPair));
      EXPECT_EQ(got.pair.character, 0);
      EXPECT_EQ(got.pair.scan, expected[i]);
    }
  }
}

TEST(WindowKeys, TextEventsInThePcCharacterSet) {
  EXPECT_EQ(Utf8ToPc("a"), std::vector<uint8_t>{'a'});
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the comma
  // inside the braces.
  EXPECT_EQ(Utf8ToPc("+-"), (std::vector<uint8_t>{'+', '-'}));
  EXPECT_EQ(Utf8ToPc("é"), std::vector<uint8_t>{0x82});
  EXPECT_EQ(Utf8ToPc("ü£"), (std::vector<uint8_t>{0x81, 0x9C}));
  EXPECT_TRUE(Utf8ToPc("€").empty());     // not in the PC character set
  EXPECT_TRUE(Utf8ToPc("\xC3").empty());  // cut-off UTF-8
  // 0xFF cannot begin a UTF-8 character, so it is dropped alone and the z after it survives. The z
  // also ends the hex escape, which a letter from a to f would extend.
  EXPECT_EQ(Utf8ToPc("\xFFz"), std::vector<uint8_t>{'z'});
  EXPECT_EQ(Utf8ToPc("\xC3z"), std::vector<uint8_t>{'z'});  // a lead byte not continued
}

TEST(WindowKeys, TypematicRepeatsAtThePcRateWhileHeld) {
  constexpr int kDelayMs = 250;
  constexpr int kRate = 30;
  Typematic typematic;
  const pc::KeyPair up{0, 72};
  // Press and Due take microseconds, the delay is in milliseconds: a press at 1,000,000 is first
  // due at 1,250,000, and one microsecond earlier nothing is.
  typematic.Press(SDL_SCANCODE_UP, up, 1'000'000);
  EXPECT_EQ(typematic.Due(1'249'999, kDelayMs, kRate), 0);
  // Asking for the next time uses nothing up: the Due call after it still returns the repeat.
  EXPECT_EQ(typematic.NextDue(kDelayMs, kRate), 1'250'000);
  EXPECT_EQ(typematic.Due(1'250'000, kDelayMs, kRate), 1);
  EXPECT_EQ(typematic.pair().scan, 72);
  // Then 30 a second: 1/30 s apart.
  EXPECT_EQ(typematic.Due(1'283'332, kDelayMs, kRate), 0);
  // Due returns the repeats since the last one it counted. With the step rounded down to 33,333
  // us, they fall at 1,283,333 and 1,316,666, hence 2; the next ten reach 1,649,996.
  EXPECT_EQ(typematic.Due(1'316'666, kDelayMs, kRate), 2);
  EXPECT_EQ(typematic.Due(1'650'000, kDelayMs, kRate), 10);
  // Another key's release changes nothing; the held key's stops it.
  typematic.Release(SDL_SCANCODE_DOWN);
  // The eleventh step after 1,316,666 falls at 1,683,329, so one repeat is due although Down was
  // released.
  EXPECT_EQ(typematic.Due(1'700'000, kDelayMs, kRate), 1);
  typematic.Release(SDL_SCANCODE_UP);
  EXPECT_EQ(typematic.Due(9'000'000, kDelayMs, kRate), 0);
}

TEST(WindowKeys, TypematicFollowsTheLastKeyAndNeverFloodsAfterAStall) {
  Typematic typematic;
  typematic.Press(SDL_SCANCODE_A, {'a', 30}, 0);
  typematic.Press(SDL_SCANCODE_B, {'b', 48}, 200'000);  // a new key restarts the delay
  // Counted from A's press the first repeat would have come at 250,000; counted from B's it comes
  // at 450,000.
  EXPECT_EQ(typematic.Due(449'999, 250, 30), 0);
  EXPECT_EQ(typematic.Due(450'000, 250, 30), 1);
  EXPECT_EQ(typematic.pair().character, 'b');
  typematic.Release(SDL_SCANCODE_A);
  // Nearly a minute at 30 a second would be over 1,700 repeats; the count is cut to what the key
  // buffer holds.
  EXPECT_EQ(typematic.Due(60'000'000, 250, 30), pc::kKeyBufferSize);
  // The slow BIOS default works the same way.
  typematic.Press(SDL_SCANCODE_C, {'c', 46}, 0);
  // Repeats fall at 500,000 and then every 100,000 up to 1,000,000 inclusive, which makes 6. The
  // press at time 0, earlier than the last call, also shows that Press starts the schedule anew.
  EXPECT_EQ(typematic.Due(1'000'000, 500, 10), 6);
}

}  // namespace
}  // namespace zentrova::hosts

#endif
