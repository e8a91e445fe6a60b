// The window surface: painted in place where it is 32-bit xRGB, and only the rectangles that
// changed sent.
#include <cstring>
#include <vector>

#include "hosts/window/presenter.h"

namespace zentrova::hosts {

namespace {

bool OnDriver(const char* name) {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, name) == 0;
}
bool OnX11() {
  return OnDriver("x11");
}
bool OnWayland() {
#ifdef ZENTROVA_HAVE_WAYLAND
  return OnDriver("wayland");
#else
  return false;
#endif
}

class SurfacePresenter : public Presenter {
 public:
  SurfacePresenter(SDL_Window* window, SDL_Surface* surface) : window_(window), surface_(surface) {}

  bool Present(FramePainter& painter) override {
    // The surface is made anew after every size change; the new one holds nothing yet.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
      painter.PaintWholeNext();  // try again at the next refresh
      return false;
    }
    if (surface != surface_) painter.PaintWholeNext();
    surface_ = surface;
    return Send(surface, painter);
  }

 private:
  bool Send(SDL_Surface* surface, FramePainter& painter);

  SDL_Window* const window_;
  SDL_Surface* surface_;  // as last fetched: a new one after a size change
  std::vector<SDL_Rect> sendRects_;
  std::vector<uint32_t> pixels_;  // where the surface is not 32-bit xRGB
};

bool SurfacePresenter::Send(SDL_Surface* surface, FramePainter& painter) {
  const int width = surface->w;
  const int height = surface->h;
  const uint32_t format = surface->format->format;
  const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  bool changed;
  if (direct) {
    changed =
        painter.Paint(width, height, static_cast<uint32_t*>(surface->pixels), surface->pitch / 4);
  } else {
    pixels_.resize(static_cast<size_t>(width) * height);
    changed = painter.Paint(width, height, pixels_.data(), width);
    if (changed) {
      for (const Rect& r : painter.painted()) {
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, pixels_.data() + r.y * width + r.x,
                          width * 4, format,
                          static_cast<uint8_t*>(surface->pixels) + r.y * surface->pitch +
                              r.x * surface->format->BytesPerPixel,
                          surface->pitch);
      }
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!changed) return false;
  if (painter.paintedWhole()) {
    SDL_UpdateWindowSurface(window_);
  } else {
    // The rectangles themselves, not their union: squares far apart would make it most of the
    // window.
    sendRects_.clear();
    for (const Rect& r : painter.painted()) sendRects_.push_back({r.x, r.y, r.w, r.h});
    SDL_UpdateWindowSurfaceRects(window_, sendRects_.data(), static_cast<int>(sendRects_.size()));
  }
  return true;
}

}  // namespace

PresentPath AutomaticPresentPath() {
  return OnX11() || OnWayland() ? PresentPath::kSurface : PresentPath::kRenderer;
}

std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window, std::string& error) {
#ifdef ZENTROVA_HAVE_WAYLAND
  if (OnWayland()) return MakeWaylandPresenter(window, error);
#endif
  // Only on X11 does the hint give the X server's own shared-memory image; on other drivers the
  // surface fails with it.
  if (OnX11()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  return std::make_unique<SurfacePresenter>(window, surface);
}

}  // namespace zentrova::hosts
