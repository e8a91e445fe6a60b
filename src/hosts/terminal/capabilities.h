#pragma once
// What a terminal can do, from its name and environment, COLORTERM and its answers to one batch
// of queries.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/colors.h"

namespace zentrova::hosts {

// What the environment says of the terminal.
struct TerminalEnvironment {
  std::string term;         // TERM
  std::string colorterm;    // COLORTERM
  std::string termProgram;  // TERM_PROGRAM
  // XTERM_VERSION: xterm set it, for us or for a multiplexer started in it.
  std::string xtermVersion;
  // VTE_VERSION, KONSOLE_VERSION or WT_SESSION: VTE's terminals, konsole, Windows Terminal.
  bool truecolourTerminal = false;
  bool multiplexer = false;         // TMUX or STY: tmux or screen in between
  std::optional<ColorDepth> depth;  // --colors, above everything else
};
// The environment of this process, and `depth` from --colors.
TerminalEnvironment EnvironmentOfProcess(std::optional<ColorDepth> depth);

struct TerminalTraits {
  ColorDepth depth = ColorDepth::k256;
  bool synchronized = false;   // frames inside CSI ?2026h ... CSI ?2026l
  bool kittyKeyboard = false;  // key presses, repeats and releases as CSI u
  bool kittyGraphics = false;  // pictures sent as PNG (mode 13h)
  // Alt+letter may come as the letter with the eighth bit set (xterm's eight-bit meta), in
  // UTF-8: xterm behind a multiplexer, where the mode that makes it send ESC never reaches it.
  bool eightBitMeta = false;
  // mlterm: in its own default colour mode it draws a 24-bit colour near one of its 256 as that
  // one; the run turns it to true colour (kTrueColorModeOn) and back to the default at the end.
  bool trueColorMode = false;
  // A cell's size in pixels from CSI 16 t, else the text area's from CSI 14 t; 0 when unknown.
  int cellWidth = 0;
  int cellHeight = 0;
  int areaWidth = 0;
  int areaHeight = 0;
  std::string version;  // the XTVERSION answer, when there was one
  bool operator==(const TerminalTraits&) const = default;
};

inline constexpr std::string_view kTrueColorModeOn = "\x1b]5379;vt_color_mode=true\x07";
inline constexpr std::string_view kTrueColorModeOff = "\x1b]5379;vt_color_mode=high\x07";

// The Linux console takes no queries: its 16 colours, nothing else.
bool IsLinuxConsole(std::string_view term);

// The queries, ended by DA1 (every terminal answers that one, so its answer ends the wait).
// The truecolour probe sets a background and asks it back (DECRQSS); the pen is reset after.
inline constexpr std::string_view kQueries =
    "\x1b[>0q"                                    // XTVERSION
    "\x1b[?2026$p"                                // synchronized output (DECRQM)
    "\x1b[?u"                                     // kitty keyboard flags
    "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m"       // truecolour
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // kitty graphics
    "\x1b[16t\x1b[14t"                            // the cell's and the text area's pixels
    "\x1b[>c"                                     // DA2
    "\x1b[c";                                     // DA1

// True for the answer to DA1, which ends the queries.
bool IsPrimaryAttributes(std::string_view reply);

// `replies` as the key decoder picked them out (without the leading ESC).
TerminalTraits DecideTraits(const TerminalEnvironment& environment,
                            const std::vector<std::string>& replies);

// A cell's height over its width: from the terminal's pixels (TIOCGWINSZ) where it gives them,
// else from its answers, else 2 (the usual cell, where two half blocks make a square).
double CellAspect(int columns, int rows, int pixelWidth, int pixelHeight,
                  const TerminalTraits& traits);

}  // namespace zentrova::hosts
