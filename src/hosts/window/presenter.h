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

// --present auto on the video driver in use: the window surface on X11, where the X server takes
// the changed rectangles straight from shared memory; elsewhere (Wayland, other systems) the
// surface goes through a renderer anyway, and the renderer presents with vsync.
PresentPath AutomaticPresentPath();

// Each nullptr with a message when it cannot draw in `window`. A window that gave out its surface
// must not get a renderer: it is made anew first.
std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window, std::string& error);
std::unique_ptr<Presenter> MakeRendererPresenter(SDL_Window* window, std::string& error);

}  // namespace zentrova::hosts
