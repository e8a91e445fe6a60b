// A renderer, presenting with vsync where it has it, in one of two ways: the whole output in one
// streaming texture painted by the canvas, updated where it changed and copied one to one; or
// the picture alone at the PC's size, updated where it changed and scaled by the renderer with
// nearest sampling, the border and the black beside it filled by the renderer.
#include <array>
#include <vector>

#include "hosts/window/presenter.h"

namespace zentrova::hosts {

namespace {

constexpr int kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

// The picture's rectangle on the output, sampled as the canvas maps it: output pixel i shows
// source pixel floor((i + 1/2) * from / to). A centre that falls exactly on the edge between two
// source pixels (where (2i + 1) * from is a multiple of 2 * to) is the right-hand (lower) one
// there, where a sampler's rounding in floating point may take either. Every other centre lies
// at least 1 / (2 * to) of a source pixel from an edge, so the texture coordinates are moved on
// by half that: the edge's centres go to the right side and no other changes source pixel. The
// texture has a column and a row to spare, which keeps the coordinates within it.
std::array<SDL_Vertex, 4> PictureQuad(const Rect& to, PictureSize from) {
  const float left = static_cast<float>(to.x);
  const float top = static_cast<float>(to.y);
  const float right = static_cast<float>(to.x + to.w);
  const float bottom = static_cast<float>(to.y + to.h);
  const float textureWidth = static_cast<float>(from.width + 1);
  const float textureHeight = static_cast<float>(from.height + 1);
  const float u0 = 1.0f / (4.0f * static_cast<float>(to.w) * textureWidth);
  const float v0 = 1.0f / (4.0f * static_cast<float>(to.h) * textureHeight);
  const float u1 = static_cast<float>(from.width) / textureWidth + u0;
  const float v1 = static_cast<float>(from.height) / textureHeight + v0;
  const SDL_Color white{255, 255, 255, 255};
  return {{{{left, top}, white, {u0, v0}},
           {{right, top}, white, {u1, v0}},
           {{left, bottom}, white, {u0, v1}},
           {{right, bottom}, white, {u1, v1}}}};
}

class RendererPresenter : public Presenter {
 public:
  RendererPresenter(SDL_Renderer* renderer, bool scaleOnRenderer)
      : renderer_(renderer), scaleOnRenderer_(scaleOnRenderer) {}
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;
  ~RendererPresenter() override {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }

  bool Present(FramePainter& painter) override {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    if (width <= 0 || height <= 0) return false;
    if (!(scaleOnRenderer_ ? PaintPicture(painter, width, height)
                           : PaintOutput(painter, width, height))) {
      return false;
    }
    SDL_RenderPresent(renderer_);
    return true;
  }

 private:
  // A texture of this size, made anew (and then painted whole) when it is not.
  bool Fit(FramePainter& painter, int width, int height);
  bool PaintOutput(FramePainter& painter, int width, int height);
  bool PaintPicture(FramePainter& painter, int width, int height);
  void Upload(FramePainter& painter, const uint32_t* pixels, int pitch);

  SDL_Renderer* const renderer_;
  const bool scaleOnRenderer_;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  std::vector<uint32_t> pixels_;  // the whole output's, where the canvas scales
};

bool RendererPresenter::Fit(FramePainter& painter, int width, int height) {
  if (texture_ && width == textureWidth_ && height == textureHeight_) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  if (!texture_) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  textureWidth_ = width;
  textureHeight_ = height;
  painter.PaintWholeNext();
  return true;
}

void RendererPresenter::Upload(FramePainter& painter, const uint32_t* pixels, int pitch) {
  if (painter.paintedWhole()) {
    SDL_UpdateTexture(texture_, nullptr, pixels, pitch * 4);
    return;
  }
  for (const Rect& r : painter.painted()) {
    const SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_UpdateTexture(texture_, &rect, pixels + r.y * pitch + r.x, pitch * 4);
  }
}

bool RendererPresenter::PaintOutput(FramePainter& painter, int width, int height) {
  if (!Fit(painter, width, height)) return false;
  pixels_.resize(static_cast<size_t>(width) * height, 0xFF000000u);
  if (!painter.Paint(width, height, pixels_.data(), width)) return false;
  Upload(painter, pixels_.data(), width);
  // Copied one to one, the texture keeps the canvas's mapping exactly.
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  return true;
}

bool RendererPresenter::PaintPicture(FramePainter& painter, int width, int height) {
  const PictureSize size = PictureSizeOf(*painter.Latest());
  if (size.width <= 0 || size.height <= 0) return false;
  if (!Fit(painter, size.width + 1, size.height + 1)) return false;
  if (!painter.PaintPicture(width, height)) return false;
  Upload(painter, painter.picture(), size.width);
  const PictureLayout& layout = painter.layout();
  const uint32_t border = BorderColor(*painter.Latest());
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawColor(renderer_, (border >> 16) & 0xFF, (border >> 8) & 0xFF, border & 0xFF,
                         255);
  const SDL_Rect borderRect{layout.border.x, layout.border.y, layout.border.w, layout.border.h};
  SDL_RenderFillRect(renderer_, &borderRect);
  SDL_RenderGeometry(renderer_, texture_, PictureQuad(layout.picture, size).data(), 4, kQuadIndices,
                     6);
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
  return std::make_unique<RendererPresenter>(renderer, true);
}

}  // namespace zentrova::hosts
