// What a terminal can do, from its name, its environment and its answers to the start-up
// queries; the terminals' answers as they came from each (measured under Xvfb where marked).
#include "hosts/terminal/capabilities.h"

#include <gtest/gtest.h>

#include "hosts/terminal/key_decoder.h"

namespace zentrova::hosts {
namespace {

// Both tables use these rows: DecideTraits gets the environment and the decoded answers, and the
// rest is the expected outcome. The flags are positional and default to false, so a row lists them
// only up to the last one it expects. kitty is compared with kittyKeyboard and pictures with
// kittyGraphics; the second table compares depth alone.
struct TraitsCase {
  const char* name;
  TerminalEnvironment environment;
  std::string answers;  // as the terminal sends them
  ColorDepth depth;
  bool synchronized = false;
  bool kitty = false;
  bool pictures = false;
  bool eightBitMeta = false;
  bool trueColorMode = false;
};

TerminalEnvironment Named(const char* term, const char* colorterm = "") {
  TerminalEnvironment environment;
  environment.term = term;
  environment.colorterm = colorterm;
  return environment;
}

// xterm 379's own answers (measured).
const std::string kXtermAnswers =
    "\x1bP>|XTerm(379)\x1b\\\x1b[?2026;0$y\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[>41;379;0c"
    "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
// tmux 3.3a's, in any terminal (measured in xterm and in rxvt-unicode).
const std::string kTmuxAnswers = "\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c";

// The environment can describe the outer terminal while the answers come from the multiplexer. The
// three tmux rows share kTmuxAnswers, so their results differ through the environment only: with
// xtermVersion eightBitMeta is expected, without it not, and under mlterm's name trueColorMode
// stays false.
TEST(TerminalCapabilities, RealTerminalsWithTheirDefaultNamesAndNoColorterm) {
  TerminalEnvironment xterm = Named("xterm");
  xterm.xtermVersion = "XTerm(379)";
  TerminalEnvironment tmuxInXterm = Named("tmux-256color");
  tmuxInXterm.xtermVersion = "XTerm(379)";
  tmuxInXterm.multiplexer = true;
  TerminalEnvironment tmuxInUrxvt = Named("tmux-256color", "rxvt-xpm");
  tmuxInUrxvt.multiplexer = true;
  TerminalEnvironment screenInXterm = Named("screen");
  screenInXterm.xtermVersion = "XTerm(379)";
  screenInXterm.multiplexer = true;
  // tmux with its default-terminal set to mlterm's name.
  TerminalEnvironment tmuxInMlterm = Named("mlterm");
  tmuxInMlterm.multiplexer = true;
  TerminalEnvironment mlterm256 = Named("mlterm");
  // The name is that of the plain mlterm rows, but a depth is asked for: 256 must be kept and
  // trueColorMode stay false, where those rows expect 24 bits and the mode.
  mlterm256.depth = ColorDepth::k256;
  const TraitsCase cases[] = {
      {"xterm 379 (measured)", xterm, kXtermAnswers, ColorDepth::kTrue},
      {"rxvt-unicode 9.30 (measured): it sets COLORTERM=rxvt-xpm itself",
       Named("rxvt-unicode-256color", "rxvt-xpm"),
       "\x1b[?2026;0$y\x1b[4;589;736t\x1b[>85;95;0c\x1b[?1;2c", ColorDepth::kTrue},
      {"rxvt-unicode known by DA2 alone", Named("rxvt"), "\x1b[>85;95;0c\x1b[?1;2c",
       ColorDepth::kTrue},
      {"st 0.9 (measured): DA1 alone", Named("st-256color"), "\x1b[?6c", ColorDepth::kTrue},
      {"mlterm 3.9.0 (measured): the probe brought down to 256, drawn exactly all the same",
       Named("mlterm"),
       "\x1b[?2026;0$y\x1bP1$r0;48;5;16m\x1b\\\x1b[4;855;1200t\x1b[6;19;10t\x1b[>24;279;0c"
       "\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
       ColorDepth::kTrue, false, false, false, false, true},
      {"mlterm as first reported: the probe not kept", Named("mlterm"),
       "\x1bP1$r0m\x1b\\\x1b[?63;1;2;3;4;6;7;15;18;22;29c", ColorDepth::kTrue, false, false, false,
       false, true},
      {"tmux in mlterm: the colour mode is mlterm's, out of reach", tmuxInMlterm, kTmuxAnswers,
       ColorDepth::kTrue},
      {"mlterm asked for 256 colours: its colour mode left alone", mlterm256,
       "\x1b[?63;1;2;3;4;6;7;15;18;22;29c", ColorDepth::k256},
      {"alacritty", Named("alacritty"), "\x1b[?6c", ColorDepth::kTrue},
      {"kitty", Named("xterm-kitty"), "\x1bP>|kitty(0.26.5)\x1b\\\x1b[?2026;2$y\x1b[?0u\x1b[?62;c",
       ColorDepth::kTrue, true, true},
      {"tmux 3.3a in xterm (measured): Alt may come as xterm's eight-bit meta", tmuxInXterm,
       kTmuxAnswers, ColorDepth::kTrue, false, false, false, true},
      {"tmux 3.3a in rxvt-unicode (measured)", tmuxInUrxvt, kTmuxAnswers, ColorDepth::kTrue},
      {"GNU screen 4.9.0 in xterm (measured): 256, whatever xterm draws", screenInXterm,
       "\x1b[>83;40900;0c\x1b[?1;2c", ColorDepth::k256, false, false, false, true},
      {"the Linux console: no queries, 16", Named("linux"), "", ColorDepth::k16},
  };
  for (const TraitsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new decoder for each row, so an unfinished sequence cannot run into the next terminal's
    // answers.
    KeyDecoder decoder;
    Decoded decoded;
    decoder.Feed(c.answers, decoded);
    // Answers arrive on the same input as keys; one decoded as a key would reach the program as if
    // the user had typed it.
    EXPECT_TRUE(decoded.keys.empty());
    const TerminalTraits traits = DecideTraits(c.environment, decoded.replies);
    EXPECT_EQ(traits.depth, c.depth);
    // A mode report of 0 means the mode is not known, as in xterm's 2026;0, and gives false;
    // kitty's 2026;2 means known but off, and gives true.
    EXPECT_EQ(traits.synchronized, c.synchronized);
    EXPECT_EQ(traits.kittyKeyboard, c.kitty);
    // No row expects pictures, not even kitty's: its answers here hold a keyboard report but no
    // graphics reply, and the name alone must not turn pictures on.
    EXPECT_EQ(traits.kittyGraphics, c.pictures);
    EXPECT_EQ(traits.eightBitMeta, c.eightBitMeta);
    EXPECT_EQ(traits.trueColorMode, c.trueColorMode);
  }
}

// The rows set one source against another to pin their order. A requested depth beats even the
// Linux console, the console beats COLORTERM, and COLORTERM beats a 256-colour name. A name that
// says 16 beats xterm's 24-bit probe answer. A probe brought down to 48;5;16 means 256 here,
// though mlterm's row with that same answer expects 24 bits.
TEST(TerminalCapabilities, NamesEnvironmentAnswersAndTheOptionInTheirOrder) {
  TerminalEnvironment vte = Named("xterm-256color");
  vte.truecolourTerminal = true;
  TerminalEnvironment apple = Named("xterm-256color");
  apple.termProgram = "Apple_Terminal";
  TerminalEnvironment iterm = Named("xterm-256color");
  iterm.termProgram = "iTerm.app";
  TerminalEnvironment asked16 = Named("xterm-kitty", "truecolor");
  asked16.depth = ColorDepth::k16;
  TerminalEnvironment askedTrue = Named("linux");
  askedTrue.depth = ColorDepth::kTrue;
  const TraitsCase cases[] = {
      {"COLORTERM decides over a name", Named("xterm-256color", "truecolor"), "\x1b[?62c",
       ColorDepth::kTrue},
      {"the probe asked back in 24 bits", Named("vt220"), "\x1bP1$r48;2;1;2;3m\x1b\\\x1b[?62c",
       ColorDepth::kTrue},
      {"the probe brought down to 256, the terminal unknown: 256", Named("xterm-256color"),
       "\x1bP1$r48;5;16m\x1b\\\x1b[?62c", ColorDepth::k256},
      {"no answers but DA1, a 256-colour name", Named("screen-256color"), "\x1b[?1;2c",
       ColorDepth::k256},
      {"a bare xterm name says nothing of 24 bits", Named("xterm"),
       "\x1b[?2026;0$y\x1b[?2026;4$y\x1b[?62c", ColorDepth::k256},
      {"a name that says 24 bits", Named("xterm-direct"), "\x1b[?62c", ColorDepth::kTrue},
      {"a name that says 16, in a terminal that draws more", Named("xterm-16color"), kXtermAnswers,
       ColorDepth::k16},
      {"a name that says 8", Named("xterm-color"), "\x1b[?62c", ColorDepth::k16},
      {"VTE, konsole, Windows Terminal by their environment", vte, "\x1b[?62c", ColorDepth::kTrue},
      {"VTE by DA2", Named("xterm-256color"), "\x1b[>65;7200;1c\x1b[?62c", ColorDepth::kTrue},
      {"macOS's Terminal: 256", apple, "\x1b[?62c", ColorDepth::k256},
      {"iTerm2 by TERM_PROGRAM", iterm, "\x1b[?62c", ColorDepth::kTrue},
      {"an unknown name without answers: 16", Named("vt100"), "", ColorDepth::k16},
      {"the Linux console: 16 whatever COLORTERM says", Named("linux", "truecolor"), "",
       ColorDepth::k16},
      {"--colors over everything", asked16, "", ColorDepth::k16},
      {"--colors over the Linux console too", askedTrue, "", ColorDepth::kTrue},
  };
  for (const TraitsCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    Decoded decoded;
    decoder.Feed(c.answers, decoded);
    EXPECT_EQ(DecideTraits(c.environment, decoded.replies).depth, c.depth);
  }
}

TEST(TerminalCapabilities, TheCellsShapeFromPixelsElseFromTheAnswersElseTwoToOne) {
  KeyDecoder decoder;
  Decoded decoded;
  // Both size reports give height before width: 4;855;1200 is the text area in pixels, 6;19;10 a
  // single cell.
  decoder.Feed("\x1b[4;855;1200t\x1b[6;19;10t\x1b[?62c", decoded);
  const TerminalTraits mlterm = DecideTraits(Named("mlterm"), decoded.replies);
  EXPECT_EQ(mlterm.cellWidth, 10);
  EXPECT_EQ(mlterm.cellHeight, 19);
  EXPECT_EQ(mlterm.areaWidth, 1200);
  EXPECT_EQ(mlterm.areaHeight, 855);
  // The sizes the six terminals report at 120x45 (TIOCGWINSZ, measured).
  EXPECT_NEAR(CellAspect(120, 45, 724, 589, {}), 13.09 / 6.03, 0.01);  // xterm, borders in
  EXPECT_NEAR(CellAspect(120, 45, 840, 585, {}), 13.0 / 7.0, 1e-9);    // st
  EXPECT_NEAR(CellAspect(120, 45, 1200, 855, {}), 1.9, 1e-9);          // mlterm
  // No pixels in TIOCGWINSZ (over some SSH servers): the cell's answer, else the area's.
  EXPECT_NEAR(CellAspect(120, 45, 0, 0, mlterm), 1.9, 1e-9);
  // With no cell size the aspect is worked out from the area: 589 / 45 = 13.09 high over 736 / 120
  // = 6.13 wide, about 2.13.
  TerminalTraits areaOnly;
  areaOnly.areaWidth = 736;
  areaOnly.areaHeight = 589;
  EXPECT_NEAR(CellAspect(120, 45, 0, 0, areaOnly), (589.0 / 45) / (736.0 / 120), 1e-9);
  // With neither source the result is exactly 2. The last check falls back to it as well: 120
  // pixels over 120 columns and 4000 over 45 rows would make a cell 1 wide and about 89 high.
  EXPECT_EQ(CellAspect(120, 45, 0, 0, {}), 2.0);
  // A pixel count that cannot be the text area's is not believed.
  EXPECT_EQ(CellAspect(120, 45, 120, 4000, {}), 2.0);
}

TEST(TerminalCapabilities, TheQueriesEndWithDa1AndItsAnswerEndsTheWait) {
  // Terminals answer queries in order, so once DA1's answer is in, the earlier queries have been
  // answered or ignored. The answer to a query placed after it could arrive when the wait is
  // already over.
  EXPECT_TRUE(kQueries.ends_with("\x1b[c"));
  EXPECT_TRUE(IsPrimaryAttributes("[?62;22c"));
  // The strings come without their leading escape. This one has > where DA1 has ?, the next has
  // the ? but does not end in c, and the last is not a CSI sequence at all.
  EXPECT_FALSE(IsPrimaryAttributes("[>41;379;0c"));
  EXPECT_FALSE(IsPrimaryAttributes("[?2026;2$y"));
  EXPECT_FALSE(IsPrimaryAttributes("P>|XTerm(379)"));
}

}  // namespace
}  // namespace zentrova::hosts
