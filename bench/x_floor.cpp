// The least an X client does to show this animation's changes in a window: the frames of a
// seeded run at 60 Hz (bench/refresh_frames.h), the window host's change finder and canvas
// painting into a shared-memory image, sent to the X server, paced by sleeps to absolute
// deadlines. No SDL, no event loop, no thread running the system. `rects` sends each changed
// rectangle as a request of its own and then waits for the server, as SDL's window surface
// does; `clip` sends them as one request clipped to them. `diamonds` sends like `rects` a far
// lighter load instead of the run: seven 61-pixel diamonds moving a pixel a frame, a few hundred
// changed pixels against the animation's thousands. With bench/window_cpu.sh it shows how much
// of the program's cost is the X server's and the changes' own.
// Usage: x_floor rects|clip|diamonds seconds width height
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/shared/canvas.h"
#include "hosts/shared/damage.h"
#include "refresh_frames.h"

namespace {

constexpr const char* kUsage = "usage: x_floor rects|clip|diamonds seconds width height";
using Frames = std::vector<std::unique_ptr<zentrova::pc::Frame>>;

int Fail(const char* what) {
  std::fprintf(stderr, "x_floor: %s\n", what);
  return 2;
}

// Seven diamonds of 61 pixels, each moving a pixel a frame on its own path, in the palette of
// `first`.
Frames DiamondFrames(const zentrova::pc::Frame& first) {
  constexpr int kRadius = 5;  // 1 + 3 + ... + 11 + ... + 1 = 61 pixels
  Frames frames;
  for (int f = 0; f < 600; ++f) {
    auto frame = std::make_unique<zentrova::pc::Frame>(first);
    frame->pixels.fill(0);
    for (int d = 0; d < 7; ++d) {
      const int cx = kRadius + (f + d * 40) % (320 - 2 * kRadius);
      const int cy = kRadius + (f + d * 25) % (200 - 2 * kRadius);
      for (int dy = -kRadius; dy <= kRadius; ++dy) {
        const int half = kRadius - std::abs(dy);
        for (int dx = -half; dx <= half; ++dx) {
          frame->pixels[(cy + dy) * 320 + cx + dx] = static_cast<uint8_t>(9 + d);
        }
      }
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zentrova;
  if (argc != 5) return Fail(kUsage);
  const std::string mode = argv[1];
  const double seconds = std::atof(argv[2]);
  const int width = std::atoi(argv[3]);
  const int height = std::atoi(argv[4]);
  if ((mode != "rects" && mode != "clip" && mode != "diamonds") || width <= 0 || height <= 0) {
    return Fail(kUsage);
  }
  const auto& run = bench::RefreshFrames();
  if (run.empty()) return Fail("no frames");
  const Frames diamonds = mode == "diamonds" ? DiamondFrames(*run[0]) : Frames{};
  const auto& frames = mode == "diamonds" ? diamonds : run;
  if (frames.size() < 2) return Fail("no frames");

  Display* display = XOpenDisplay(nullptr);
  if (!display) return Fail("no X display");
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  if (!XShmQueryExtension(display) || DefaultDepth(display, screen) != 24 ||
      visual->red_mask != 0xFF0000) {
    return Fail("needs MIT-SHM and a 24-bit xRGB screen");
  }
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width,
                                            height, 0, 0, BlackPixel(display, screen));
  XStoreName(display, window, "x_floor");
  XMapWindow(display, window);
  XShmSegmentInfo segment{};
  XImage* image = XShmCreateImage(display, visual, 24, ZPixmap, nullptr, &segment, width, height);
  segment.shmid =
      shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  XShmAttach(display, &segment);
  XSync(display, False);
  shmctl(segment.shmid, IPC_RMID, nullptr);  // gone once both sides detach
  const GC gc = XCreateGC(display, window, 0, nullptr);

  uint32_t* pixels = reinterpret_cast<uint32_t*>(image->data);
  const int pitch = image->bytes_per_line / 4;
  hosts::Canvas canvas;
  canvas.Arrange(width, height, hosts::GridOf(*frames[0]), false);
  canvas.PaintWhole(*frames[0], {}, pixels, pitch);
  XShmPutImage(display, window, gc, image, 0, 0, 0, 0, width, height, False);
  XSync(display, False);

  hosts::Damage damage;
  std::vector<hosts::Rect> painted;
  std::vector<XRectangle> clip;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto next = start;
  size_t shown = 0;
  long presents = 0;
  long rects = 0;
  while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
    next += std::chrono::microseconds(1'000'000 / 60);
    std::this_thread::sleep_until(next);
    const size_t latest = (shown + 1) % frames.size();
    hosts::FindDamage(*frames[shown], {}, *frames[latest], {}, damage);
    painted.clear();
    canvas.PaintDamage(*frames[latest], {}, damage, pixels, pitch, painted);
    shown = latest;
    if (painted.empty()) continue;
    if (mode != "clip") {
      for (const hosts::Rect& r : painted) {
        XShmPutImage(display, window, gc, image, r.x, r.y, r.x, r.y, r.w, r.h, False);
      }
    } else {
      clip.clear();
      int left = width, top = height, right = 0, bottom = 0;
      for (const hosts::Rect& r : painted) {
        clip.push_back({static_cast<short>(r.x), static_cast<short>(r.y),
                        static_cast<unsigned short>(r.w), static_cast<unsigned short>(r.h)});
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.w);
        bottom = std::max(bottom, r.y + r.h);
      }
      XSetClipRectangles(display, gc, 0, 0, clip.data(), static_cast<int>(clip.size()), Unsorted);
      XShmPutImage(display, window, gc, image, left, top, left, top, right - left, bottom - top,
                   False);
    }
    XSync(display, False);  // the image is painted again next time: the server must be done
    ++presents;
    rects += static_cast<long>(painted.size());
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::fprintf(stderr, "x_floor %s, %.1f frames/s, %.1f rectangles a present\n", mode.c_str(),
               static_cast<double>(presents) / elapsed,
               presents ? static_cast<double>(rects) / static_cast<double>(presents) : 0.0);
  XShmDetach(display, &segment);
  shmdt(segment.shmaddr);
  XCloseDisplay(display);
  return 0;
}
