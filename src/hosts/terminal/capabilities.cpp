#include "hosts/terminal/capabilities.h"

namespace zentrova::hosts {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}
bool Contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

// Terminals that take 24-bit colours whether or not they say so in COLORTERM (xterm says
// TERM=xterm and sets no COLORTERM; tmux takes them and brings them down for its own terminal).
bool KnownTruecolour(std::string_view version) {
  for (const std::string_view name : {"XTerm", "kitty", "WezTerm", "foot", "tmux", "iTerm2",
                                      "Alacritty", "ghostty", "contour", "mlterm"}) {
    if (StartsWith(version, name)) return true;
  }
  return false;
}

}  // namespace

bool IsLinuxConsole(std::string_view term) {
  return term == "linux";
}

bool IsPrimaryAttributes(std::string_view reply) {
  return StartsWith(reply, "[?") && !reply.empty() && reply.back() == 'c';
}

TerminalTraits DecideTraits(std::string_view term, std::string_view colorterm,
                            const std::vector<std::string>& replies) {
  TerminalTraits traits;
  if (IsLinuxConsole(term)) {
    traits.depth = ColorDepth::k16;
    return traits;
  }
  bool truecolour = colorterm == "truecolor" || colorterm == "24bit";
  for (const std::string& reply : replies) {
    if (StartsWith(reply, "P>|")) {
      traits.version = reply.substr(3);
      truecolour = truecolour || KnownTruecolour(traits.version);
    } else if (reply == "[?2026;1$y" || reply == "[?2026;2$y") {
      traits.synchronized = true;
    } else if (StartsWith(reply, "[?") && reply.size() > 3 && reply.back() == 'u') {
      traits.kittyKeyboard = true;
    } else if (StartsWith(reply, "_Gi=31;OK")) {
      traits.kittyGraphics = true;
    } else if (StartsWith(reply, "P1$r")) {
      // The background asked back: with its 24 bits kept, the terminal takes them.
      truecolour = truecolour || Contains(reply, "2:1:2:3") || Contains(reply, "2;1;2;3") ||
                   Contains(reply, "2::1:2:3");
    }
  }
  if (truecolour) {
    traits.depth = ColorDepth::kTrue;
  } else if (Contains(term, "256") || StartsWith(term, "xterm") || StartsWith(term, "screen") ||
             StartsWith(term, "tmux") || StartsWith(term, "rxvt")) {
    traits.depth = ColorDepth::k256;
  } else {
    traits.depth = ColorDepth::k16;
  }
  return traits;
}

}  // namespace zentrova::hosts
