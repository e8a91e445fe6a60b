// What a key gives with Shift, Ctrl and Alt, as the BIOS keyboard reports it (values in hex as
// the BIOS tables list them).
#include "pc/bios_keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "pc/scan_codes.h"

namespace zentrova::pc {
namespace {

// Pins down the character and scan code pairs that SpecialKey and ChordKey give for keys held with
// modifiers. Each table row is passed to one of the two functions, and Got turns the answer into
// an Expected, which can be compared and printed. An empty optional means the function has no pair
// for that key, which differs from a pair whose character is 0.
struct Expected {
  int character;
  int scan;
  bool operator==(const Expected&) const = default;
};
// GoogleTest finds this operator by argument-dependent lookup, so it must stay in the same
// namespace as Expected. Without it a failed comparison would not show the pair in this form.
std::ostream& operator<<(std::ostream& os, const Expected& e) {
  return os << "{" << e.character << ", " << e.scan << "}";
}
// Keeps an empty answer empty, so a missing pair never compares equal to an Expected, not even to
// {0, 0}.
std::optional<Expected> Got(std::optional<KeyPair> pair) {
  if (!pair) return std::nullopt;
  return Expected{pair->character, pair->scan};
}

constexpr Modifiers kNone{}, kShift{.shift = true}, kCtrl{.ctrl = true}, kAlt{.alt = true};

// Shift leaves these keys at their plain code, and Alt wins when Ctrl is held too: Delete gives
// 0x53 with Shift, 0x93 with Ctrl, and 0xA3 with Ctrl and Alt.
TEST(BiosKeys, CursorBlockWithCtrlAndAlt) {
  const struct {
    const char* name;
    uint8_t scan;
    // In these rows alt is plain plus 0x50 (Home: 0x47 + 0x50 = 0x97), but ctrl has no constant
    // offset: Home adds 0x30 and Up adds 0x45.
    int plain, ctrl, alt;
  } keys[] = {
      {"Home", scan::kHome, 0x47, 0x77, 0x97},
      {"Up", scan::kUp, 0x48, 0x8D, 0x98},
      {"Page Up", scan::kPageUp, 0x49, 0x84, 0x99},
      {"Left", scan::kLeft, 0x4B, 0x73, 0x9B},
      {"Right", scan::kRight, 0x4D, 0x74, 0x9D},
      {"End", scan::kEnd, 0x4F, 0x75, 0x9F},
      {"Down", scan::kDown, 0x50, 0x91, 0xA0},
      {"Page Down", scan::kPageDown, 0x51, 0x76, 0xA1},
      {"Insert", scan::kInsert, 0x52, 0x92, 0xA2},
      {"Delete", scan::kDelete, 0x53, 0x93, 0xA3},
  };
  for (const auto& key : keys) {
    SCOPED_TRACE(key.name);
    // The parentheses around Expected{...} are needed because the preprocessor would otherwise
    // split the macro's arguments at the comma inside the braces.
    EXPECT_EQ(Got(SpecialKey(key.scan, kNone)), (Expected{0, key.plain}));
    EXPECT_EQ(Got(SpecialKey(key.scan, kShift)), (Expected{0, key.plain}));
    EXPECT_EQ(Got(SpecialKey(key.scan, kCtrl)), (Expected{0, key.ctrl}));
    EXPECT_EQ(Got(SpecialKey(key.scan, kAlt)), (Expected{0, key.alt}));
    EXPECT_EQ(Got(SpecialKey(key.scan, {.ctrl = true, .alt = true})), (Expected{0, key.alt}));
  }
  // The keypad's -, 5 and + sit among the cursor block's codes but are none of its keys.
  for (const uint8_t keypad : {scan::kKeypadMinus, scan::kKeypad5, scan::kKeypadPlus}) {
    // The cast to int prints the code as a number; a bare uint8_t would be streamed as a
    // character.
    EXPECT_EQ(SpecialKey(keypad, kCtrl), std::nullopt) << int{keypad};
  }
}

// Alt beats Ctrl, and Ctrl beats Shift, so the weaker modifiers are held down as well in the last
// two checks.
TEST(BiosKeys, FunctionKeysWithTheStrongestModifier) {
  const struct {
    int number;
    // The rows up to F10 add 0x19, 0x23 and 0x2D to the plain code (F5: 0x3F gives 0x58, 0x62,
    // 0x6C). F11 and F12 instead go up by 2 per modifier, so they need rows of their own.
    int plain, shift, ctrl, alt;
  } keys[] = {
      {1, 0x3B, 0x54, 0x5E, 0x68},  {5, 0x3F, 0x58, 0x62, 0x6C},  {10, 0x44, 0x5D, 0x67, 0x71},
      {11, 0x85, 0x87, 0x89, 0x8B}, {12, 0x86, 0x88, 0x8A, 0x8C},
  };
  for (const auto& key : keys) {
    SCOPED_TRACE("F" + std::to_string(key.number));
    const uint8_t scanCode = scan::FunctionKey(key.number);
    EXPECT_EQ(Got(SpecialKey(scanCode, kNone)), (Expected{0, key.plain}));
    EXPECT_EQ(Got(SpecialKey(scanCode, kShift)), (Expected{0, key.shift}));
    EXPECT_EQ(Got(SpecialKey(scanCode, {.shift = true, .ctrl = true})), (Expected{0, key.ctrl}));
    EXPECT_EQ(Got(SpecialKey(scanCode, {.shift = true, .ctrl = true, .alt = true})),
              (Expected{0, key.alt}));
  }
}

// With Alt, Esc, Enter and Backspace keep their scan code but lose their character. Tab differs:
// it keeps character 9 with Alt and drops to 0 with Shift.
TEST(BiosKeys, EscEnterBackspaceTab) {
  const struct {
    const char* name;
    uint8_t scan;
    Modifiers held;
    Expected pair;
  } cases[] = {
      {"Esc", scan::kEsc, kNone, {27, 0x01}},
      {"Alt+Esc", scan::kEsc, kAlt, {0, 0x01}},
      {"Enter", scan::kEnter, kShift, {13, 0x1C}},
      {"Ctrl+Enter types a line feed", scan::kEnter, kCtrl, {10, 0x1C}},
      {"Alt+Enter", scan::kEnter, {.ctrl = true, .alt = true}, {0, 0x1C}},
      {"Backspace", scan::kBackspace, kCtrl, {8, 0x0E}},
      {"Alt+Backspace", scan::kBackspace, kAlt, {0, 0x0E}},
      {"Tab", scan::kTab, kAlt, {9, 0x0F}},
      {"Shift+Tab", scan::kTab, kShift, {0, 0x0F}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Got(SpecialKey(c.scan, c.held)), c.pair) << c.name;
  }
  // A printable key is the layout's, whatever is held.
  EXPECT_EQ(SpecialKey(scan::Letter('a'), kAlt), std::nullopt);
  EXPECT_EQ(SpecialKey(scan::kSpace, kNone), std::nullopt);
}

// Ctrl with a letter gives its place in the alphabet, so Z, the 26th, gives 0x1A even with Shift
// held. Alt gives character 0 with the letter's own scan code, whereas the digit row gets separate
// codes, from 0x78 for 1 to 0x81 for 0.
TEST(BiosKeys, AltAndCtrlWithTheMainBlock) {
  const struct {
    const char* name;
    uint8_t scan;
    Modifiers held;
    // Empty where ChordKey has no answer. Alt with scan::kHome is such a case here, although
    // SpecialKey gives 0x97 for the same key and modifier.
    std::optional<Expected> pair;
  } cases[] = {
      {"Alt+Q", scan::Letter('q'), kAlt, Expected{0, 0x10}},
      {"Alt+M", scan::Letter('m'), kAlt, Expected{0, 0x32}},
      {"Alt wins over Ctrl", scan::Letter('c'), {.ctrl = true, .alt = true}, Expected{0, 0x2E}},
      {"Alt+1", scan::OfCharacter('1'), kAlt, Expected{0, 0x78}},
      {"Alt+0", scan::OfCharacter('0'), kAlt, Expected{0, 0x81}},
      {"Alt+-", scan::kMinus, kAlt, Expected{0, 0x82}},
      {"Alt+=", scan::kEquals, kAlt, Expected{0, 0x83}},
      {"Ctrl+A", scan::Letter('a'), kCtrl, Expected{0x01, 0x1E}},
      {"Ctrl+Shift+Z", scan::Letter('z'), {.shift = true, .ctrl = true}, Expected{0x1A, 0x2C}},
      {"Alt+[ is none", scan::kLeftBracket, kAlt, std::nullopt},
      {"Alt+Space is none", scan::kSpace, kAlt, std::nullopt},
      {"Ctrl+1 is none", scan::OfCharacter('1'), kCtrl, std::nullopt},
      {"Alt with the keypad's 7 is none", scan::kHome, kAlt, std::nullopt},
      {"a letter alone is the layout's", scan::Letter('a'), kNone, std::nullopt},
      {"a letter with Shift is the layout's", scan::Letter('a'), kShift, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Got(ChordKey(c.scan, c.held)), c.pair) << c.name;
  }
}

}  // namespace
}  // namespace zentrova::pc
