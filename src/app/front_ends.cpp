/*
 * Holds the table of front-ends and picks one row of it for a run. A host the build lacks keeps
 * its row with null functions, so its flag still parses and the caller can print why it cannot
 * run. The choice takes three passes over the rows: the environment may change the options, the
 * options may then demand a front-end, and only if none is settled is an automatic one probed for.
 */
#include "app/front_ends.h"

#include "hosts/headless/headless_host.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/win32/win32_options.h"
#include "hosts/window/window_options.h"
#ifdef ZENTROVA_HAVE_WINDOW
#include "hosts/window/window_host.h"
#endif
#ifdef ZENTROVA_HAVE_WIN32
#include "hosts/win32/win32_host.h"
#endif

namespace zentrova::app {

namespace {

using namespace hosts;

bool Always() {
  return true;
}

#ifdef ZENTROVA_HAVE_TERMINAL
constexpr auto kTerminalAvailable = TerminalAvailable;
constexpr auto kRunTerminal = RunTerminal;
#else
// Typed null pointers let the table below name the same constants in either build, with no
// conditionals of its own.
constexpr bool (*kTerminalAvailable)() = nullptr;
constexpr int (*kRunTerminal)(const RunOptions&, RunStats&, const SystemEntry&) = nullptr;
#endif

#ifdef ZENTROVA_HAVE_WINDOW
constexpr auto kWindowAvailable = DisplayAvailable;
constexpr auto kRunWindow = RunWindow;
#else
constexpr bool (*kWindowAvailable)() = nullptr;
constexpr int (*kRunWindow)(const RunOptions&, RunStats&, const SystemEntry&) = nullptr;
#endif

#ifdef ZENTROVA_HAVE_WIN32
constexpr auto kWin32Available = Always;  // a Windows program always has its desktop
constexpr auto kRunWin32 = RunWin32;
#else
constexpr bool (*kWin32Available)() = nullptr;
constexpr int (*kRunWin32)(const RunOptions&, RunStats&, const SystemEntry&) = nullptr;
#endif

// The order is the order of the automatic choice, so the window rows stand before the terminal.
const FrontEnd kFrontEnds[] = {
    {.name = "window",
     .help = "show the program in a window; the default where there is a display",
     .available = kWindowAvailable,
     .run = kRunWindow,
     .missing = "this build has no window host (SDL2 was not found)",
     .required = WantsXWindow,
     .needs = "--root and --window-id draw into an X window",
     .fromEnvironment = TakeSaverWindow},
    {.name = "win32",
     .help = "show it in a Win32 window; the default on Windows",
     .available = kWin32Available,
     .run = kRunWin32,
     .missing = "this build is not for Windows",
     .required = WantsParentWindow,
     .needs = "--parent-window draws into a Windows window"},
    {.name = "terminal",
     .help = "show it in the terminal; the default where there is none and standard input and "
             "output are a terminal",
     .available = kTerminalAvailable,
     .run = kRunTerminal,
     .missing = "this build has no terminal host (Windows consoles are not supported)",
     .drawsOnStandardOutput = true},
    {.name = "headless",
     .help = "no display; a virtual clock, as fast as the CPU allows",
     .available = Always,
     .automatic = false,
     .run = RunHeadless},
};

const FrontEnd* Find(std::span<const FrontEnd> frontEnds, std::string_view name) {
  for (const FrontEnd& f : frontEnds) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

}  // namespace

std::span<const FrontEnd> FrontEnds() {
  return kFrontEnds;
}

const FrontEnd* ChooseFrontEnd(RunOptions& options, std::string& error,
                               std::span<const FrontEnd> frontEnds) {
  // Stays null when the name matches no row, which the passes below read as nothing chosen yet.
  const FrontEnd* chosen = Find(frontEnds, options.frontEnd);
  for (const FrontEnd& f : frontEnds) {
    // With --terminal given, the window row's environment is not read. This pass comes first
    // because it may change options that the required checks then look at.
    if (f.fromEnvironment && (chosen == nullptr || chosen == &f) &&
        !f.fromEnvironment(options, error)) {
      return nullptr;
    }
  }
  for (const FrontEnd& f : frontEnds) {
    if (!f.required || !f.required(options)) continue;
    // For example, --terminal with --root stops here with "not with --terminal". Two rows that
    // both have required options given also collide, since the first has become the chosen one.
    if (chosen != nullptr && chosen != &f) {
      error = std::string(f.needs) + ": not with --" + std::string(chosen->name);
      return nullptr;
    }
    chosen = &f;
  }
  for (const FrontEnd& f : frontEnds) {
    // Once a row is chosen the test stops at its first condition, so later displays are not
    // probed. Headless is not automatic and is never taken here.
    if (chosen == nullptr && f.automatic && f.available && f.available()) chosen = &f;
  }
  if (chosen == nullptr) {
    error = "no display and no terminal to show the animation on; use --headless";
  }
  return chosen;
}

}  // namespace zentrova::app
