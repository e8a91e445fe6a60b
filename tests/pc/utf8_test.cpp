// UTF-8 read and written, and Unicode back to the PC character set.
#include "pc/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/cp437.h"

namespace zentrova::pc {
namespace {

// A failed read gives code 0 and length 0, and `cut` tells the two failures apart: true when the
// text ends before the length its lead byte promises, false when the bytes are malformed. Too few
// bytes wins over a wrong one: F0 promises four, so "\xF0z" is cut, while C3 promises two, so
// "\xC3z" is malformed.
TEST(Utf8, ReadsOneCharacterFromTheFront) {
  const struct {
    const char* name;
    std::string text;
    char32_t code;
    // Bytes taken by the first character, not the size of the text: 1 for "ab".
    size_t length;
    bool cut;
  } cases[] = {
      {"ASCII, the rest left", "ab", U'a', 1, false},
      {"two bytes", "\xC3\xA9z", U'\u00E9', 2, false},
      {"three bytes", "\xE2\x96\x88", U'\u2588', 3, false},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4, false},
      {"cut short", "\xE2\x96", 0, 0, true},
      {"cut short before a byte that would not continue it", "\xF0z", 0, 0, true},
      {"a lead byte not continued", "\xC3z", 0, 0, false},
      {"a continuation byte alone", "\xA9", 0, 0, false},
      {"no lead byte", "\xFF", 0, 0, false},
      {"an overlong '<'", "\xC1\xBC", 0, 0, false},
      {"an overlong NUL in three bytes", "\xE0\x80\x80", 0, 0, false},
      {"a surrogate", "\xED\xA0\x80", 0, 0, false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0, false},
      {"the last character", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, false},
      {"empty", "", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Read read = ReadUtf8(c.text);
    EXPECT_EQ(read.code, c.code);
    EXPECT_EQ(read.length, c.length);
    EXPECT_EQ(read.cut, c.cut);
  }
}

// The inner values pair up on both sides of each change of length: 7F/80, 7FF/800 and FFFF/10000.
TEST(Utf8, WritesWhatItReadsAtEachLengthsEdges) {
  for (const char32_t code :
       {U'\x01', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
    std::string text;
    AppendUtf8(code, text);
    const Utf8Read read = ReadUtf8(text);
    // The cast makes a failure print the code as a hex number; C++20 streams refuse a char32_t.
    EXPECT_EQ(read.code, code) << std::hex << uint32_t{code};
    EXPECT_EQ(read.length, text.size()) << std::hex << uint32_t{code};
  }
  // Two appends to one string must keep what is already there: 2 + 4 bytes.
  std::string text;
  AppendUtf8(U'\u00E9', text);
  AppendUtf8(U'\U0001F600', text);
  EXPECT_EQ(text, "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Cp437, UnicodeBackToThePcCharacter) {
  // This also requires the upper 128 table entries to differ, since a repeated one could not lead
  // back to both bytes.
  for (int b = 0x80; b < 0x100; ++b) EXPECT_EQ(Cp437FromUnicode(kCp437[b]), b) << b;
  EXPECT_EQ(Cp437FromUnicode(U'A'), 'A');
  // 0x7E, the last printable ASCII character; 0x7F below must already give 0.
  EXPECT_EQ(Cp437FromUnicode(U'~'), '~');
  EXPECT_EQ(Cp437FromUnicode(U'\x07'), 0);    // a control character is no key's
  EXPECT_EQ(Cp437FromUnicode(U'\u263A'), 0);  // nor is the glyph it shows as
  EXPECT_EQ(Cp437FromUnicode(U'\x7F'), 0);
  EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), 0);  // the euro: not in the set
}

}  // namespace
}  // namespace zentrova::pc
