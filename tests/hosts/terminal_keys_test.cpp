// What terminals send, as the PC keyboard's pairs: xterm, the VT220, the Linux console, rxvt,
// kitty's reports, Alt as an ESC prefix, and sequences split over reads.
#include "hosts/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentrova::hosts {
namespace {

using Event = TermKey::Event;

struct Pair {
  int character;
  int scan;
  bool operator==(const Pair&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pair& p) {
  return os << "{" << p.character << ", " << p.scan << "}";
}

std::vector<Pair> Pairs(const Decoded& decoded) {
  std::vector<Pair> pairs;
  for (const TermKey& key : decoded.keys) pairs.push_back({key.pair.character, key.pair.scan});
  return pairs;
}

// Everything in one read, then the wait for more runs out.
Decoded DecodeAll(const std::string& bytes) {
  KeyDecoder decoder;
  Decoded out;
  decoder.Feed(bytes, out);
  decoder.Expire(out);
  return out;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<Pair> pairs;
};

const KeyCase kCases[] = {
    {"letters and digits", "gG1", {{'g', 34}, {'G', 34}, {'1', 2}}},
    {"plus and minus", "+-", {{'+', 13}, {'-', 12}}},
    {"space", " ", {{' ', 57}}},
    {"Enter, Tab, Backspace (DEL and BS)", "\r\t\x7f\b", {{13, 28}, {9, 15}, {8, 14}, {8, 14}}},
    {"Ctrl+letter", "\x01\x1a", {{1, 30}, {26, 44}}},
    {"lone Esc", "\x1b", {{27, 1}}},
    {"Esc Esc", "\x1b\x1b", {{27, 1}, {27, 1}}},
    {"Alt+x as ESC prefix", "\x1bx", {{0, 45}}},
    {"Alt+X with Shift", "\x1bX", {{0, 45}}},
    {"Alt+digit and Alt+=",
     "\x1b"
     "1\x1b"
     "0\x1b=",
     {{0, 120}, {0, 129}, {0, 131}}},
    {"Alt+Backspace", "\x1b\x7f", {{0, 14}}},
    {"Alt+Enter", "\x1b\r", {{0, 28}}},
    {"line feed is Ctrl+Enter", "\n", {{10, 28}}},
    {"Alt with a key the PC has no Alt code for", "\x1b;", {}},
    {"xterm arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {{0, 72}, {0, 80}, {0, 77}, {0, 75}}},
    {"application cursor arrows", "\x1bOA\x1bOD", {{0, 72}, {0, 75}}},
    {"xterm Home End", "\x1b[H\x1b[F\x1bOH\x1bOF", {{0, 71}, {0, 79}, {0, 71}, {0, 79}}},
    {"VT220 editing keys",
     "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
     {{0, 71}, {0, 82}, {0, 83}, {0, 79}, {0, 73}, {0, 81}}},
    {"rxvt Home End", "\x1b[7~\x1b[8~", {{0, 71}, {0, 79}}},
    {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {{0, 59}, {0, 60}, {0, 61}, {0, 62}}},
    {"VT220 F1-F5",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
     {{0, 59}, {0, 60}, {0, 61}, {0, 62}, {0, 63}}},
    {"F6-F12", "\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {{0, 64}, {0, 68}, {0, 133}, {0, 134}}},
    {"Linux console F1-F5", "\x1b[[A\x1b[[C\x1b[[E", {{0, 59}, {0, 61}, {0, 63}}},
    {"modified arrows: Ctrl, Alt, Shift",
     "\x1b[1;5D\x1b[1;3A\x1b[1;2C",
     {{0, 115}, {0, 152}, {0, 77}}},
    {"modified F keys", "\x1b[1;2P\x1b[1;5Q\x1b[24;3~", {{0, 84}, {0, 95}, {0, 140}}},
    {"Alt+Delete", "\x1b[3;3~", {{0, 163}}},
    {"Ctrl+Page Up, Ctrl+Home", "\x1b[5;5~\x1b[1;5H", {{0, 132}, {0, 119}}},
    {"application keypad Enter, plus, minus",
     "\x1bOM\x1bOk\x1bOm",
     {{13, 28}, {'+', 78}, {'-', 74}}},
    {"Shift+Tab", "\x1b[Z", {{0, 15}}},
    {"keypad 5 and unknown finals are no key", "\x1b[E\x1b[G\x1b[99~", {}},
    {"UTF-8 in the PC character set", "\xc3\xa9\xc2\xa3", {{0x82, 0}, {0x9C, 0}}},
    {"UTF-8 the PC has not", "\xe2\x82\xac", {}},
    {"four-byte UTF-8 is one character",
     "\xf0\x9f\x98\x80"
     "a",
     {{'a', 30}}},
    {"kitty letters with text", "\x1b[103u\x1b[103;2;71u", {{'g', 34}, {'G', 34}}},
    {"kitty Alt+x, Ctrl+c", "\x1b[120;3u\x1b[99;5u", {{0, 45}, {3, 46}}},
    {"kitty Esc, Enter, Tab, Backspace",
     "\x1b[27u\x1b[13u\x1b[9u\x1b[127u",
     {{27, 1}, {13, 28}, {9, 15}, {8, 14}}},
    {"kitty keypad plus and minus", "\x1b[57413;1;43u\x1b[57412u", {{'+', 78}, {'-', 74}}},
    {"kitty keypad digits with Num Lock", "\x1b[57406u\x1b[57409u", {{'7', 71}, {'.', 83}}},
    {"kitty keypad cursor keys with Ctrl", "\x1b[57419;5u\x1b[57426;5u", {{0, 141}, {0, 147}}},
    {"kitty Ctrl+Enter, Shift+Tab, Alt+Esc",
     "\x1b[13;5u\x1b[9;2u\x1b[27;3u",
     {{10, 28}, {0, 15}, {0, 1}}},
    {"kitty shifted key: the text counts", "\x1b[61;2;43u", {{'+', 13}}},
    {"kitty modifier keys alone are no key", "\x1b[57441;2u\x1b[57442;5u", {}},
    {"kitty F3 and arrows with event types", "\x1b[13;1:1~\x1b[1;1:1A", {{0, 61}, {0, 72}}},
};

TEST(TerminalKeys, SequencesToPcPairs) {
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Decoded out = DecodeAll(c.bytes);
    EXPECT_EQ(Pairs(out), c.pairs);
    EXPECT_TRUE(out.replies.empty());
  }
}

TEST(TerminalKeys, SplitReadsDecodeAsOne) {
  // However the bytes are cut into reads, the keys are the same, as long as each piece comes
  // before the wait runs out.
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      KeyDecoder decoder;
      Decoded out;
      decoder.Feed(c.bytes.substr(0, cut), out);
      decoder.Feed(c.bytes.substr(cut), out);
      decoder.Expire(out);
      EXPECT_EQ(Pairs(out), c.pairs) << "cut after " << cut;
    }
  }
}

TEST(TerminalKeys, BareEscWaitsForTheNextRead) {
  KeyDecoder decoder;
  Decoded out;
  decoder.Feed("a\x1b", out);
  EXPECT_EQ(Pairs(out), (std::vector<Pair>{{'a', 30}}));
  EXPECT_TRUE(decoder.Waiting());
  // The rest of an arrow comes in the next read: one key, no Esc.
  decoder.Feed("[A", out);
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ(Pairs(out), (std::vector<Pair>{{'a', 30}, {0, 72}}));

  out = {};
  decoder.Feed("\x1b", out);
  EXPECT_TRUE(out.keys.empty());
  decoder.Expire(out);
  EXPECT_EQ(Pairs(out), (std::vector<Pair>{{27, 1}}));
  EXPECT_FALSE(decoder.Waiting());
}

TEST(TerminalKeys, CutSequencesGiveUpAsTyped) {
  // An introducer that nothing completes: Esc and the keys of what followed it.
  EXPECT_EQ(Pairs(DecodeAll("\x1b[")), (std::vector<Pair>{{27, 1}, {'[', 26}}));
  EXPECT_EQ(Pairs(DecodeAll("\x1b[1;")),
            (std::vector<Pair>{{27, 1}, {'[', 26}, {'1', 2}, {';', 39}}));
  // ESC P opens a control string; unended it was Alt+Shift+P.
  EXPECT_EQ(Pairs(DecodeAll("\x1bP")), (std::vector<Pair>{{0, 25}}));
  // A control character inside a sequence ends it as not one.
  EXPECT_EQ(Pairs(DecodeAll("\x1b[1\r")),
            (std::vector<Pair>{{27, 1}, {'[', 26}, {'1', 2}, {13, 28}}));
}

TEST(TerminalKeys, RepliesArePickedOutFromKeys) {
  const Decoded out = DecodeAll(
      "x\x1b[?2026;2$y\x1bP>|XTerm(379)\x1b\\\x1b[?1u\x1b]4;1;rgb:aa/00/00\a\x1b[?62;22cq");
  EXPECT_EQ(Pairs(out), (std::vector<Pair>{{'x', 45}, {'q', 16}}));
  EXPECT_EQ(out.replies, (std::vector<std::string>{"[?2026;2$y", "P>|XTerm(379)", "[?1u",
                                                   "]4;1;rgb:aa/00/00", "[?62;22c"}));
}

TEST(TerminalKeys, TheWindowSizeReportsAreRepliesNoKeys) {
  const Decoded out = DecodeAll("\x1b[6;19;10t\x1b[4;855;1200t\x1b[>24;279;0c");
  EXPECT_TRUE(out.keys.empty());
  EXPECT_EQ(out.replies, (std::vector<std::string>{"[6;19;10t", "[4;855;1200t", "[>24;279;0c"}));
}

// xterm's eight-bit meta through tmux: Alt+X as U+00F8 in UTF-8.
TEST(TerminalKeys, EightBitMetaOnlyWhereTheTerminalIsKnownToSendIt) {
  const std::string altX = "\xc3\xb8";
  const std::string altShiftC = "\xc3\x83";
  const std::string eAcute = "\xc3\xa9";  // 0x80 | 'i'
  KeyDecoder plain;
  Decoded out;
  plain.Feed(altX + eAcute, out);
  // Text as typed: é is in code page 437, ø is not.
  EXPECT_EQ(Pairs(out), (std::vector<Pair>{{0x82, 0}}));

  KeyDecoder meta;
  meta.AcceptEightBitMeta(true);
  out = {};
  meta.Feed(altX + altShiftC + eAcute, out);
  EXPECT_EQ(Pairs(out), (std::vector<Pair>{{0, 45}, {0, 46}, {0, 23}}));
  // Not letters with the eighth bit: as typed (0xB1 is 0x80 | '1'; U+00E0 is 0x80 | '`').
  out = {};
  meta.Feed("\xc2\xb1\xc3\xa0\xe2\x82\xac", out);
  EXPECT_EQ(Pairs(out), (std::vector<Pair>{{0xF1, 0}, {0x85, 0}}));
}

TEST(TerminalKeys, KittyEventsAndKeys) {
  const Decoded out = DecodeAll("\x1b[120;1:1u\x1b[120;1:2u\x1b[120;1:3u\x1b[1;1:3A");
  ASSERT_EQ(out.keys.size(), 4u);
  EXPECT_EQ(out.keys[0].event, Event::kPress);
  EXPECT_EQ(out.keys[1].event, Event::kRepeat);
  EXPECT_EQ(out.keys[2].event, Event::kRelease);
  EXPECT_EQ(out.keys[3].event, Event::kRelease);
  EXPECT_EQ(out.keys[0].key, out.keys[2].key);
  EXPECT_NE(out.keys[2].key, out.keys[3].key);
  // A release with Alt now held is still the release of the key pressed without it.
  const Decoded alt = DecodeAll("\x1b[120u\x1b[120;3:3u");
  ASSERT_EQ(alt.keys.size(), 2u);
  EXPECT_EQ(alt.keys[0].key, alt.keys[1].key);
}

TEST(TerminalKeys, GarbageNeverHangsOrCrashes) {
  // Every byte string decodes to something once the wait runs out, and holds nothing after.
  std::string noise;
  for (int i = 0; i < 4000; ++i) noise += static_cast<char>((i * 7919 + i / 13) & 0xFF);
  for (size_t step : {1u, 3u, 64u}) {
    KeyDecoder decoder;
    Decoded out;
    for (size_t at = 0; at < noise.size(); at += step) decoder.Feed(noise.substr(at, step), out);
    decoder.Expire(out);
    EXPECT_FALSE(decoder.Waiting());
  }
}

}  // namespace
}  // namespace zentrova::hosts
