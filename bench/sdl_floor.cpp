// The floor for any SDL port of a 320x200 VGA program: each refresh converts an indexed frame
// through a palette, uploads it to a streaming texture and presents it scaled to 4:3, paced to
// 60 frames a second with sleeps to absolute deadlines. Nothing else.
// Usage: sdl_floor [seconds [width height]]   (default: 30 s, 640x480)

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Runs one loop until the time is up or a quit event arrives. Each pass changes the indexed frame,
// converts it into the locked texture, letterboxes and presents it, then handles events until the
// next deadline. The frame rate printed at the end is measured over the real elapsed time.
int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
  const int width = argc > 3 ? std::atoi(argv[2]) : 640;
  // A size counts only when both numbers are given; with a width alone, both defaults apply.
  const int height = argc > 3 ? std::atoi(argv[3]) : 480;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
    return 2;
  }
  SDL_Window* window =
      SDL_CreateWindow("sdl_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, 320, 200)
                                  : nullptr;
  // A failed window or renderer leaves the later pointers null, so this one test covers all three
  // creations.
  if (!texture) {
    std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
    return 2;
  }

  std::array<uint8_t, 64000> frame{};
  std::array<uint32_t, 256> palette{};
  for (int i = 0; i < 256; ++i) {
    // Opaque ARGB: entry 100 has red 100, green 155 and blue 700 & 255 = 188, giving 0xFF649BBC.
    palette[i] = 0xFF000000u | static_cast<uint32_t>(i << 16 | (255 - i) << 8 | (i * 7 & 255));
  }

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto end = start + std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6));
  const auto period = std::chrono::microseconds(1'000'000 / 60);
  auto next = start;
  uint64_t frames = 0;
  bool running = true;
  while (running && Clock::now() < end) {
    // Something moves each frame, as the animation does.
    const int x = static_cast<int>(frames % 300);
    // Older columns keep their value until the sweep returns 300 frames later.
    for (int y = 50; y < 150; ++y) frame[y * 320 + x] = static_cast<uint8_t>(frames);

    void* pixels = nullptr;
    int pitch = 0;
    SDL_LockTexture(texture, nullptr, &pixels, &pitch);
    for (int y = 0; y < 200; ++y) {
      // The pitch is in bytes and may exceed 320 * 4, so the row is found before the cast to
      // pixels.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      for (int i = 0; i < 320; ++i) row[i] = palette[frame[y * 320 + i]];
    }
    SDL_UnlockTexture(texture);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Rect rect{0, 0, w, h};
    // Cross-multiplying compares with 4:3 in integers: 1920x1080 gives 5760 > 4320, so the picture
    // is 1440 wide with 240 black pixels on either side.
    if (w * 3 > h * 4) {
      rect.w = h * 4 / 3;
    } else {
      rect.h = w * 3 / 4;
    }
    rect.x = (w - rect.w) / 2;
    rect.y = (h - rect.h) / 2;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &rect);
    SDL_RenderPresent(renderer);
    ++frames;

    next += period;
    const auto now = Clock::now();
    // After an overrun the schedule restarts from now, so missed frames are dropped rather than
    // presented in a burst.
    if (next <= now) next = now + period;
    SDL_Event event;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(next - Clock::now());
      // Rounded up, since a wait cut to whole milliseconds would end before the deadline: 16,666
      // microseconds become 17 ms.
      const int ms = left.count() <= 0 ? 0 : static_cast<int>((left.count() + 999) / 1000);
      if (!SDL_WaitEventTimeout(&event, ms)) break;
      if (event.type == SDL_QUIT) running = false;
      // Without this test, a steady stream of events would hold the loop past the deadline.
      if (Clock::now() >= next) break;
    }
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::fprintf(stderr, "run %.3f s, %.1f frames/s\n", elapsed, frames / elapsed);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
