#pragma once
// The PC keyboard's scan codes (set 1, as the BIOS reports them): the one table the key script,
// the front-ends and the system read them from.

#include <cstdint>
#include <string_view>

namespace zentrova::pc::scan {

inline constexpr uint8_t kEsc = 1, kBackspace = 14, kTab = 15, kEnter = 28, kBackslash = 43,
                         kSpace = 57;
inline constexpr uint8_t kMinus = 12, kEquals = 13, kLeftBracket = 26, kRightBracket = 27,
                         kSemicolon = 39, kQuote = 40, kBackquote = 41, kComma = 51, kPeriod = 52,
                         kSlash = 53;
// The cursor block. The keypad shares its codes: without Num Lock it is a second cursor block.
inline constexpr uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                         kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83;
// The keypad's own keys; its / and Enter read as the main block's.
inline constexpr uint8_t kKeypadStar = 55, kKeypadMinus = 74, kKeypad5 = 76, kKeypadPlus = 78;
// The key beside the left Shift on keyboards that have one.
inline constexpr uint8_t kIntlBackslash = 86;

// The cursor block with Ctrl, by scan code from kHome to kDelete (0 at the keypad's -, 5 and +,
// which are no cursor keys). With Alt each reads as its own code plus kAltCursor.
inline constexpr uint8_t kCtrlCursor[] = {119, 141, 132, 0,   115, 0,  116,
                                          0,   117, 145, 118, 146, 147};
inline constexpr uint8_t kAltCursor = 80;
constexpr bool IsCursorKey(uint8_t code) {
  return code >= kHome && code <= kDelete && kCtrlCursor[code - kHome] != 0;
}

// The letters follow the keyboard's rows, not the alphabet. Alt with a letter reads as 0 and
// the letter's own scan code.
inline constexpr uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr uint8_t Letter(char c) {
  return kLetters[(c >= 'a' ? c - 'a' : c - 'A') % 26];
}
// The letter ('a'..'z') of a letter key's scan code; 0 for the other keys.
constexpr char LetterOf(uint8_t code) {
  for (int i = 0; i < 26; ++i)
    if (kLetters[i] == code) return static_cast<char>('a' + i);
  return 0;
}

// F1..F10 and F11, F12, plain and with Shift, Ctrl and Alt.
enum class Modifier { kNone, kShift, kCtrl, kAlt };
inline constexpr uint8_t kF1[] = {59, 84, 94, 104};  // plain, Shift, Ctrl, Alt
inline constexpr uint8_t kF11[] = {133, 135, 137, 139};
constexpr uint8_t FunctionKey(int number, Modifier with = Modifier::kNone) {
  const int m = static_cast<int>(with);
  return static_cast<uint8_t>(number <= 10 ? kF1[m] + number - 1 : kF11[m] + number - 11);
}
// The number (1..12) of a plain function key's scan code; 0 for the other keys.
constexpr int FunctionNumber(uint8_t code) {
  if (code >= kF1[0] && code < kF1[0] + 10) return code - kF1[0] + 1;
  if (code == kF11[0] || code == kF11[0] + 1) return code - kF11[0] + 11;
  return 0;
}

// Alt with the top row: 1..0, - and = read as 120..131.
inline constexpr uint8_t kAltTopRow = 120;

// The keys of the main block's rows, unshifted and shifted, on a US keyboard.
inline constexpr std::string_view kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",
                                             "zxcvbnm,./"};
inline constexpr std::string_view kShiftedRows[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~",
                                                    "ZXCVBNM<>?"};
inline constexpr uint8_t kRowStart[] = {2, 16, 30, 44};

// The scan code of the key that types a printable character on a US keyboard (Space's for
// characters it has no key for).
constexpr uint8_t OfCharacter(char c) {
  for (int r = 0; r < 4; ++r) {
    auto at = kRows[r].find(c);
    if (at == std::string_view::npos) at = kShiftedRows[r].find(c);
    if (at != std::string_view::npos) return static_cast<uint8_t>(kRowStart[r] + at);
  }
  if (c == '\\' || c == '|') return kBackslash;
  return kSpace;
}

}  // namespace zentrova::pc::scan
