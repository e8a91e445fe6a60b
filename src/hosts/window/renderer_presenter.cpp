// A renderer: the whole output in one streaming texture, updated where it changed, copied one to
// one and presented with vsync where the renderer has it.
#include <vector>

#include "hosts/window/presenter.h"

namespace zentrova::hosts {

namespace {

class RendererPresenter : public Presenter {
 public:
  explicit RendererPresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;
  ~RendererPresenter() override {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }

  bool Present(FramePainter& painter) override;

 private:
  SDL_Renderer* const renderer_;
  SDL_Texture* texture_ = nullptr;  // the whole output, painted by the canvas
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  std::vector<uint32_t> pixels_;  // the texture's
};

bool RendererPresenter::Present(FramePainter& painter) {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  if (width <= 0 || height <= 0) return false;
  if (!texture_ || width != textureWidth_ || height != textureHeight_) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    if (!texture_) return false;
    textureWidth_ = width;
    textureHeight_ = height;
    pixels_.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    painter.PaintWholeNext();
  }
  if (!painter.Paint(width, height, pixels_.data(), width)) return false;
  if (painter.paintedWhole()) {
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), width * 4);
  } else {
    for (const Rect& r : painter.painted()) {
      const SDL_Rect rect{r.x, r.y, r.w, r.h};
      SDL_UpdateTexture(texture_, &rect, pixels_.data() + r.y * width + r.x, width * 4);
    }
  }
  // The texture is the whole output at its own size: copied one to one, it keeps the canvas's
  // mapping exactly.
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  return true;
}

}  // namespace

std::unique_ptr<Presenter> MakeRendererPresenter(SDL_Window* window, std::string& error) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  return std::make_unique<RendererPresenter>(renderer);
}

}  // namespace zentrova::hosts
