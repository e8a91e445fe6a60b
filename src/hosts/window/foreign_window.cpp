/*
 * Asks the X server about windows over a connection of its own, opened by the first question and
 * closed by the destructor. Each question goes through Connect; without a connection, or without
 * Xlib in the build, the answers are 0, 0 by 0 and false.
 */
#include "hosts/window/foreign_window.h"

#ifdef ZENTROVA_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace zentrova::hosts {

#ifdef ZENTROVA_HAVE_X11

namespace {

// A window that vanished must not end the program through Xlib's default handler.
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

ForeignWindow::~ForeignWindow() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

bool ForeignWindow::Connect() {
  if (!display_) {
    display_ = XOpenDisplay(nullptr);
    // Xlib keeps one error handler for the whole process, not one for each connection.
    if (display_) XSetErrorHandler(IgnoreError);
  }
  return display_ != nullptr;
}

uint64_t ForeignWindow::Root() {
  return Connect() ? DefaultRootWindow(static_cast<Display*>(display_)) : 0;
}

std::pair<int, int> ForeignWindow::Size(uint64_t id) {
  XWindowAttributes attributes{};
  // For an id that is gone the call returns 0 once the handler has swallowed the error.
  if (!Connect() || !XGetWindowAttributes(static_cast<Display*>(display_),
                                          static_cast<::Window>(id), &attributes)) {
    return {0, 0};
  }
  return {attributes.width, attributes.height};
}

bool ForeignWindow::Missing(uint64_t id) {
  XWindowAttributes attributes{};
  return Connect() && !XGetWindowAttributes(static_cast<Display*>(display_),
                                            static_cast<::Window>(id), &attributes);
}

#else

ForeignWindow::~ForeignWindow() = default;
bool ForeignWindow::Connect() {
  return false;
}
uint64_t ForeignWindow::Root() {
  return 0;
}
std::pair<int, int> ForeignWindow::Size(uint64_t) {
  return {0, 0};
}
bool ForeignWindow::Missing(uint64_t) {
  return false;
}

#endif

}  // namespace zentrova::hosts
