#pragma once
// Xlib ends the program on any error nobody expects. A wake that SDL sends from the PC's thread
// to the window, on an X connection of its own, can reach the X server after the window is
// destroyed at the end of the run; the BadWindow that comes back is harmless.

#include <functional>

namespace zentrova::hosts {

// Lets BadWindow errors pass and hands every other one to the handler in force before
// (SDL's or Xlib's). Process-wide, as Xlib's handler is; a no-op in a build without Xlib.
void ToleratePassingWindowErrors();

// Xlib ends the program at once when the connection to the X server breaks, on whichever
// thread noticed, before the system has saved anything. From now on that thread calls
// `endRun` instead (which asks the run to end and returns once the system's thread is done,
// its configuration saved), then ends the program with one line and status 1. Any other thread
// that notices meanwhile waits there for that end. Process-wide; a no-op without Xlib.
void EndRunWhenTheXServerGoes(std::function<void()> endRun);

}  // namespace zentrova::hosts
