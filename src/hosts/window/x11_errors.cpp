#include "hosts/window/x11_errors.h"

#ifdef ZENTROVA_HAVE_X11
#include <X11/Xlib.h>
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

}  // namespace

void ToleratePassingWindowErrors() {
  const XErrorHandler previous = XSetErrorHandler(TolerateBadWindow);
  if (previous != TolerateBadWindow) gPreviousHandler = previous;
}

#else

void ToleratePassingWindowErrors() {}

#endif

}  // namespace zentrova::hosts
