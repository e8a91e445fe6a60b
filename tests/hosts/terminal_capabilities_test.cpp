// What a terminal can do, from TERM, COLORTERM and its answers to the start-up queries.
#include "hosts/terminal/capabilities.h"

#include <gtest/gtest.h>

#include "hosts/terminal/key_decoder.h"

namespace zentrova::hosts {
namespace {

// One terminal: its two environment names, the bytes it answers, and the traits expected from
// them. The last member has a default so that rows without pictures can leave it out.
struct TraitsCase {
  const char* name;
  const char* term;
  const char* colorterm;
  std::string answers;  // as the terminal sends them
  ColorDepth depth;
  bool synchronized;
  bool kitty;
  bool pictures = false;
};

TEST(TerminalCapabilities, FromNamesAndAnswers) {
  const TraitsCase cases[] = {
      {"xterm 379 (its answers as measured): TERM=xterm, no COLORTERM", "xterm", "",
       "\x1bP>|XTerm(379)\x1b\\\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
       ColorDepth::kTrue, false, false},
      {"kitty", "xterm-kitty", "", "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?2026;2$y\x1b[?0u\x1b[?62;c",
       ColorDepth::kTrue, true, true},
      {"COLORTERM decides alone", "xterm-256color", "truecolor", "\x1b[?62c", ColorDepth::kTrue,
       false, false},
      {"the probe asked back in 24 bits", "vt220", "", "\x1bP1$r48;2;1;2;3m\x1b\\\x1b[?62c",
       ColorDepth::kTrue, false, false},
      {"the probe brought down to 256: no truecolour", "xterm-256color", "",
       "\x1bP1$r48;5;16m\x1b\\\x1b[?62c", ColorDepth::k256, false, false},
      {"no answers but DA1, a 256-colour name", "screen-256color", "", "\x1b[?1;2c",
       ColorDepth::k256, false, false},
      {"synchronized output not recognised (0) or off for good (4)", "xterm", "",
       "\x1b[?2026;0$y\x1b[?2026;4$y\x1b[?62c", ColorDepth::k256, false, false},
      {"an unknown name without answers: 16", "vt100", "", "", ColorDepth::k16, false, false},
      {"the Linux console: 16 whatever it says", "linux", "truecolor", "", ColorDepth::k16, false,
       false},
  };
  for (const TraitsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new decoder for each case, so no unfinished sequence is carried into the next.
    KeyDecoder decoder;
    Decoded decoded;
    decoder.Feed(c.answers, decoded);
    // An answer taken for typing would reach the program as keystrokes.
    EXPECT_TRUE(decoded.keys.empty());
    // DecideTraits gets the replies as the decoder cut them out, without the leading ESC. The
    // names count too: "linux" overrides even COLORTERM, and a bare "xterm" still gets 256
    // colours.
    const TerminalTraits traits = DecideTraits(c.term, c.colorterm, decoded.replies);
    EXPECT_EQ(traits.depth, c.depth);
    // State 2 for mode 2026 means known but off at present, so it counts as support; 0 and 4 do
    // not.
    EXPECT_EQ(traits.synchronized, c.synchronized);
    EXPECT_EQ(traits.kittyKeyboard, c.kitty);
    EXPECT_EQ(traits.kittyGraphics, c.pictures);
  }
}

TEST(TerminalCapabilities, TheQueriesEndWithDa1AndItsAnswerEndsTheWait) {
  // Terminals answer in order and nearly all know DA1, so once its answer is in, an earlier query
  // still unanswered will stay so.
  EXPECT_TRUE(kQueries.ends_with("\x1b[c"));
  EXPECT_TRUE(IsPrimaryAttributes("[?62;22c"));
  // Also begins with "[?", so the opening alone cannot identify the DA1 answer; this one ends in
  // y, not c.
  EXPECT_FALSE(IsPrimaryAttributes("[?2026;2$y"));
  EXPECT_FALSE(IsPrimaryAttributes("P>|XTerm(379)"));
}

}  // namespace
}  // namespace zentrova::hosts
