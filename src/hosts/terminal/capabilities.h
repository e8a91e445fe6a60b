#pragma once
// What a terminal can do, from its name, COLORTERM and its answers to one batch of queries.

#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/colors.h"

namespace zentrova::hosts {

struct TerminalTraits {
  ColorDepth depth = ColorDepth::k256;
  bool synchronized = false;   // frames inside CSI ?2026h ... CSI ?2026l
  bool kittyKeyboard = false;  // key presses, repeats and releases as CSI u
  bool kittyGraphics = false;  // pictures sent as PNG (mode 13h)
  std::string version;         // the XTVERSION answer, when there was one
  bool operator==(const TerminalTraits&) const = default;
};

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
    "\x1b[c";                                     // DA1

// True for the answer to DA1, which ends the queries.
bool IsPrimaryAttributes(std::string_view reply);

// `replies` as the key decoder picked them out (without the leading ESC).
TerminalTraits DecideTraits(std::string_view term, std::string_view colorterm,
                            const std::vector<std::string>& replies);

}  // namespace zentrova::hosts
