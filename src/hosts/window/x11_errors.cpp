#include "hosts/window/x11_errors.h"

#ifdef ZENTROVA_HAVE_X11
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <utility>
#endif

namespace zentrova::hosts {

#ifdef ZENTROVA_HAVE_X11

namespace {

// Xlib's hook is a plain function: the handler it replaced has to live where it can see it.
XErrorHandler gPreviousHandler = nullptr;

int TolerateBadWindow(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return gPreviousHandler ? gPreviousHandler(display, error) : 0;
}

std::function<void()> gEndRun;
std::atomic<bool> gServerLost{false};

int LostServer(Display* display) {
  // Xlib would exit when this returns: the first thread to get here ends the program.
  if (gServerLost.exchange(true)) {
    for (;;) pause();
  }
  if (gEndRun) gEndRun();
  std::fprintf(stderr, "zentrova: the connection to the X server %s was lost; the run ended\n",
               DisplayString(display));
  // The system is done; the other threads may be inside Xlib still: no exit handlers now.
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace

void ToleratePassingWindowErrors() {
  const XErrorHandler previous = XSetErrorHandler(TolerateBadWindow);
  if (previous != TolerateBadWindow) gPreviousHandler = previous;
}

void EndRunWhenTheXServerGoes(std::function<void()> endRun) {
  gEndRun = std::move(endRun);
  XSetIOErrorHandler(LostServer);
}

#else

void ToleratePassingWindowErrors() {}
void EndRunWhenTheXServerGoes(std::function<void()>) {}

#endif

}  // namespace zentrova::hosts
