#pragma once
// Xlib ends the program on any error nobody expects. A wake that SDL sends from the PC's thread
// to the window, on an X connection of its own, can reach the X server after the window is
// destroyed at the end of the run; the BadWindow that comes back is harmless.

namespace zentrova::hosts {

// Lets BadWindow errors pass and hands every other one to the handler in force before
// (SDL's or Xlib's). Process-wide, as Xlib's handler is; a no-op in a build without Xlib.
void ToleratePassingWindowErrors();

}  // namespace zentrova::hosts
