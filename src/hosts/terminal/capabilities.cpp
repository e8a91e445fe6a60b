#include "hosts/terminal/capabilities.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace zentrova::hosts {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
bool Contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}
bool StartsWithAny(std::string_view s, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [s](std::string_view prefix) { return StartsWith(s, prefix); });
}

// What a terminal said about itself, or its name says, decides its colours where it is known:
// none of these answers the truecolour probe the same way (st answers nothing, mlterm brings the
// colour asked back down to 256 though it draws it exactly, tmux never answers).
enum class Known { kNo, kTrue, k256 };

// XTVERSION's answer: the terminals that draw 24-bit colours (tmux takes them always and brings
// them down itself where its own terminal has neither Tc nor RGB).
Known FromVersion(std::string_view version) {
  if (version.empty()) return Known::kNo;
  return StartsWithAny(version, {"XTerm", "kitty", "WezTerm", "foot", "tmux", "iTerm2", "Alacritty",
                                 "ghostty", "contour", "mlterm", "konsole", "VTE"})
             ? Known::kTrue
             : Known::kNo;
}

// DA2's terminal type, where it names one terminal alone: rxvt-unicode 'U' (85), tmux 'T' (84),
// VTE 'A' (65; 24-bit colours since 0.36, version 3600), GNU screen 'S' (83; 256 at most).
Known FromSecondaryAttributes(std::string_view reply) {
  unsigned type = 0;
  unsigned version = 0;
  const char* at = reply.data() + 2;
  const char* end = reply.data() + reply.size();
  at = std::from_chars(at, end, type).ptr;
  if (at < end && *at == ';') std::from_chars(at + 1, end, version);
  switch (type) {
    case 85:
    case 84:
      return Known::kTrue;
    case 65:
      return version >= 3600 ? Known::kTrue : Known::kNo;
    case 83:
      return Known::k256;
    default:
      return Known::kNo;
  }
}

Known FromProgram(std::string_view program) {
  if (program == "Apple_Terminal") return Known::k256;
  return program == "iTerm.app" || program == "WezTerm" || program == "tmux" ||
                 program == "vscode" || program == "ghostty" || program == "Hyper"
             ? Known::kTrue
             : Known::kNo;
}

// The names of terminals that draw 24-bit colours, and the names that say so themselves. A bare
// xterm name says nothing: many terminals take it.
Known FromTerm(std::string_view term) {
  if (EndsWith(term, "-direct") || Contains(term, "truecolor") || Contains(term, "24bit"))
    return Known::kTrue;
  if (term == "st" || StartsWithAny(term, {"st-", "stterm", "mlterm", "rxvt-unicode", "alacritty",
                                           "xterm-kitty", "foot", "wezterm", "konsole", "vte",
                                           "gnome", "iterm", "contour", "xterm-ghostty"}))
    return Known::kTrue;
  return Known::kNo;
}

// TERM naming 16 colours or fewer.
bool TermSays16(std::string_view term) {
  return EndsWith(term, "-16color") || EndsWith(term, "-8color") || EndsWith(term, "-color") ||
         EndsWith(term, "-mono") || EndsWith(term, "-m");
}

// The 256 colours: terminals named for them, and the families that have them all.
bool TermSays256(std::string_view term) {
  return Contains(term, "256") ||
         StartsWithAny(term, {"xterm", "screen", "tmux", "rxvt", "putty", "linux-"});
}

// ESC [ 6 ; height ; width t, ESC [ 4 ; height ; width t.
bool ReadPixels(std::string_view reply, char kind, int& width, int& height) {
  if (reply.size() < 4 || reply[1] != kind || reply[2] != ';' || reply.back() != 't') return false;
  const char* at = reply.data() + 3;
  const char* end = reply.data() + reply.size();
  int h = 0;
  int w = 0;
  at = std::from_chars(at, end, h).ptr;
  if (at >= end || *at != ';') return false;
  at = std::from_chars(at + 1, end, w).ptr;
  if (at + 1 != end || w <= 0 || h <= 0) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace

TerminalEnvironment EnvironmentOfProcess(std::optional<ColorDepth> depth) {
  const auto get = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  TerminalEnvironment environment;
  environment.term = get("TERM");
  environment.colorterm = get("COLORTERM");
  environment.termProgram = get("TERM_PROGRAM");
  environment.xtermVersion = get("XTERM_VERSION");
  environment.truecolourTerminal =
      !get("VTE_VERSION").empty() || !get("KONSOLE_VERSION").empty() || !get("WT_SESSION").empty();
  environment.multiplexer = !get("TMUX").empty() || !get("STY").empty();
  environment.depth = depth;
  return environment;
}

bool IsLinuxConsole(std::string_view term) {
  return term == "linux";
}

bool IsPrimaryAttributes(std::string_view reply) {
  return StartsWith(reply, "[?") && !reply.empty() && reply.back() == 'c';
}

TerminalTraits DecideTraits(const TerminalEnvironment& environment,
                            const std::vector<std::string>& replies) {
  const std::string_view term = environment.term;
  TerminalTraits traits;
  Known known = Known::kNo;
  const auto learn = [&known](Known more) {
    if (known == Known::kNo) known = more;
  };
  std::optional<bool> probe;  // the background asked back: its 24 bits kept, or brought down
  bool multiplexed = environment.multiplexer || environment.termProgram == "tmux" ||
                     StartsWithAny(term, {"screen", "tmux"});
  for (const std::string& reply : replies) {
    if (StartsWith(reply, "P>|")) {
      traits.version = reply.substr(3);
      learn(FromVersion(traits.version));
      multiplexed = multiplexed || StartsWith(traits.version, "tmux");
    } else if (reply == "[?2026;1$y" || reply == "[?2026;2$y") {
      traits.synchronized = true;
    } else if (StartsWith(reply, "[?") && reply.size() > 3 && reply.back() == 'u') {
      traits.kittyKeyboard = true;
    } else if (StartsWith(reply, "_Gi=31;OK")) {
      traits.kittyGraphics = true;
    } else if (StartsWith(reply, "P1$r")) {
      if (Contains(reply, "2:1:2:3") || Contains(reply, "2;1;2;3") || Contains(reply, "2::1:2:3")) {
        probe = true;
      } else if (Contains(reply, "48;5;") || Contains(reply, "48:5:")) {
        probe = false;
      }
    } else if (StartsWith(reply, "[>") && reply.back() == 'c') {
      learn(FromSecondaryAttributes(reply));
    } else if (!ReadPixels(reply, '6', traits.cellWidth, traits.cellHeight)) {
      ReadPixels(reply, '4', traits.areaWidth, traits.areaHeight);
    }
  }
  const bool xterm = StartsWith(traits.version, "XTerm") || !environment.xtermVersion.empty();
  traits.eightBitMeta = xterm && multiplexed;
  learn(FromProgram(environment.termProgram));
  // The environment's marks name the terminal a multiplexer draws on, not the multiplexer.
  if (!multiplexed && (!environment.xtermVersion.empty() || environment.truecolourTerminal))
    learn(Known::kTrue);
  learn(FromTerm(term));

  if (environment.depth) {
    traits.depth = *environment.depth;
  } else if (IsLinuxConsole(term)) {
    traits.depth = ColorDepth::k16;
  } else if (environment.colorterm == "truecolor" || environment.colorterm == "24bit") {
    traits.depth = ColorDepth::kTrue;
  } else if (TermSays16(term)) {
    traits.depth = ColorDepth::k16;
  } else if (known != Known::kNo) {
    traits.depth = known == Known::kTrue ? ColorDepth::kTrue : ColorDepth::k256;
  } else if (probe) {
    traits.depth = *probe ? ColorDepth::kTrue : ColorDepth::k256;
  } else {
    traits.depth = TermSays256(term) ? ColorDepth::k256 : ColorDepth::k16;
  }
  // Behind a multiplexer the request would reach the multiplexer.
  traits.trueColorMode =
      traits.depth == ColorDepth::kTrue && !multiplexed && StartsWith(term, "mlterm");
  return traits;
}

double CellAspect(int columns, int rows, int pixelWidth, int pixelHeight,
                  const TerminalTraits& traits) {
  double aspect = 2.0;
  if (columns > 0 && rows > 0 && pixelWidth > 0 && pixelHeight > 0) {
    aspect =
        (static_cast<double>(pixelHeight) / rows) / (static_cast<double>(pixelWidth) / columns);
  } else if (traits.cellWidth > 0 && traits.cellHeight > 0) {
    aspect = static_cast<double>(traits.cellHeight) / traits.cellWidth;
  } else if (columns > 0 && rows > 0 && traits.areaWidth > 0 && traits.areaHeight > 0) {
    aspect = (static_cast<double>(traits.areaHeight) / rows) /
             (static_cast<double>(traits.areaWidth) / columns);
  }
  // A size no terminal has (a pixel count that is not the text area's) is not believed.
  return aspect >= 0.5 && aspect <= 5.0 ? aspect : 2.0;
}

}  // namespace zentrova::hosts
