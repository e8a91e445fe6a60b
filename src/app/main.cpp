// Reads the modern options, picks a host and runs the program on it: the host gets the system's
// entry (RunSystem builds the PC and the state object and calls StartUp).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run_system.h"
#include "hosts/shared/run_options.h"
#include "hosts/headless/headless_host.h"
#include "hosts/terminal/terminal_host.h"
#include "state/program.h"
#ifdef ZENTROVA_HAVE_WINDOW
#include "hosts/window/window_host.h"
#endif

namespace {

[[maybe_unused]] bool DisplayAvailable() {  // unused without the window host
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zentrova::hosts;
  RunOptions options;
  std::string error;
  if (!ParseRunOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("zentrova %s\n", zentrova::kVersion);
    return 0;
  }

  // A screensaver daemon names the window to draw into in the environment.
  const char* saverWindow = std::getenv("XSCREENSAVER_WINDOW");
  if (saverWindow && *saverWindow && !options.windowId && !options.root &&
      (options.host == HostKind::kAuto || options.host == HostKind::kWindow)) {
    options.windowId = ParseWindowId(saverWindow);
    if (!options.windowId) {
      std::fprintf(stderr, "zentrova: XSCREENSAVER_WINDOW: bad window id '%s'\n", saverWindow);
      return 2;
    }
    options.host = HostKind::kWindow;
  }
  if (options.root || options.windowId) {
    if (options.host == HostKind::kHeadless || options.host == HostKind::kTerminal) {
      std::fprintf(stderr, "zentrova: --root and --window-id draw into an X window: not with %s\n",
                   options.host == HostKind::kHeadless ? "--headless" : "--terminal");
      return 2;
    }
    options.host = HostKind::kWindow;
  }

  HostKind host = options.host;
  if (host == HostKind::kAuto) {
#ifdef ZENTROVA_HAVE_WINDOW
    const bool window = DisplayAvailable();
#else
    const bool window = false;
#endif
    if (window) {
      host = HostKind::kWindow;
    } else if (TerminalAvailable()) {
      host = HostKind::kTerminal;
    } else {
      std::fprintf(stderr,
                   "zentrova: no display and no terminal to show the animation on; "
                   "use --headless\n");
      return 2;
    }
  }

  if (host == HostKind::kTerminal && options.record.path == "-") {
    // The frames would be written into the very terminal that shows them.
    std::fprintf(stderr,
                 "zentrova: --record -: standard output is the terminal's screen; "
                 "record to a file\n");
    return 2;
  }

  RunStats stats;
  int status = 0;
  switch (host) {
    case HostKind::kHeadless:
      status = RunHeadless(options, stats, zentrova::app::RunSystem);
      break;
    case HostKind::kWindow:
#ifdef ZENTROVA_HAVE_WINDOW
      status = RunWindow(options, stats, zentrova::app::RunSystem);
      break;
#else
      std::fprintf(stderr,
                   "zentrova: this build has no window host (SDL2 was not found); "
                   "use --headless\n");
      return 2;
#endif
    case HostKind::kTerminal:
    case HostKind::kAuto:
      status = RunTerminal(options, stats, zentrova::app::RunSystem);
      break;
  }
  if (options.stats) std::fprintf(stderr, "%s\n", FormatStats(stats).c_str());
  return status;
}
