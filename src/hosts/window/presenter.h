#pragma once
// How the painted pixels reach the window: through the window's own surface, or through a
// renderer. A presenter owns what it draws with (the renderer and its texture, pixels to convert)
// and goes before the window it draws into.

#include <SDL.h>

#include <memory>
#include <string>

#include "hosts/shared/frame_painter.h"
#include "hosts/shared/run_options.h"

namespace zentrova::hosts {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Paints what `painter` has not shown yet and sends it; true when a frame went out.
  virtual bool Present(FramePainter& painter) = 0;
};

// --present auto on the video driver in use: the window's own surface on X11, where the X server
// takes the changed rectangles straight from shared memory, and on Wayland (where built with
// libwayland-client), where our own shared-memory buffers go to the window's wl_surface; elsewhere
// SDL's window surface goes through a renderer anyway, and the renderer presents with vsync.
PresentPath AutomaticPresentPath();

// Each nullptr with a message when it cannot draw in `window`. A window that gave out its surface
// must not get a renderer: it is made anew first.
// The surface path on Wayland is MakeWaylandPresenter's.
std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window, std::string& error);
std::unique_ptr<Presenter> MakeWaylandPresenter(SDL_Window* window, std::string& error);
std::unique_ptr<Presenter> MakeRendererPresenter(SDL_Window* window, std::string& error);

}  // namespace zentrova::hosts
