// The window's own surface on Wayland, where SDL has no window framebuffer: two wl_shm buffers
// of our own, painted by the canvas and attached to the window's wl_surface in turn, the
// compositor told only the rectangles that changed, and a frame callback keeping the pace. No
// SDL renderer on that window. Our objects live on an event queue of their own, so that SDL's
// dispatch never sees them; SDL reads the socket for both.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <SDL_syswm.h>

#include <array>
#include <cstring>
#include <vector>

#include "hosts/window/presenter.h"

namespace zentrova::hosts {

namespace {

// How long a present waits for the compositor to take the frame before: a surface it does not
// show gets no callback, and is then sent to without one.
constexpr int kFrameWaitMs = 100;

class WaylandPresenter : public Presenter {
 public:
  WaylandPresenter(SDL_Window* window, wl_display* display, wl_surface* surface)
      : window_(window), display_(display), queue_(wl_display_create_queue(display)) {
    surface_ = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface_), queue_);
  }
  WaylandPresenter(const WaylandPresenter&) = delete;
  WaylandPresenter& operator=(const WaylandPresenter&) = delete;
  ~WaylandPresenter() override;

  // Binds wl_shm; false with a message when the compositor has none.
  bool Start(std::string& error);
  bool Present(FramePainter& painter) override;

  // The listeners'.
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
  static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
  static void OnRelease(void* data, wl_buffer* buffer);
  static void OnFrameDone(void* data, wl_callback* callback, uint32_t time);

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    bool busy = false;          // the compositor holds it
    bool whole = true;          // behind the painted pixels everywhere
    std::vector<Rect> missing;  // else where the painted pixels changed since it was sent
  };

  // Buffers of the output's size; false when none can be made.
  bool Fit(int width, int height);
  void DropBuffers();
  // Takes what the compositor sent; with `waitMs`, waits that long for something to come.
  void Dispatch(int waitMs);
  Buffer* FreeBuffer();

  SDL_Window* const window_;
  wl_display* const display_;
  wl_event_queue* const queue_;
  wl_surface* surface_;  // the window's, on our queue
  wl_shm* shm_ = nullptr;
  wl_callback* frame_ = nullptr;  // the frame callback of the last commit, until it comes
  int width_ = 0;
  int height_ = 0;
  void* memory_ = MAP_FAILED;  // both buffers, one after the other
  size_t memorySize_ = 0;
  std::array<Buffer, 2> buffers_;
  std::vector<uint32_t> pixels_;  // what the output shows next, painted by the canvas
};

const wl_registry_listener kRegistryListener = {&WaylandPresenter::OnGlobal,
                                                &WaylandPresenter::OnGlobalRemove};
const wl_buffer_listener kBufferListener = {&WaylandPresenter::OnRelease};
const wl_callback_listener kFrameListener = {&WaylandPresenter::OnFrameDone};

WaylandPresenter::~WaylandPresenter() {
  if (frame_) wl_callback_destroy(frame_);
  DropBuffers();
  if (shm_) wl_shm_destroy(shm_);
  wl_proxy_wrapper_destroy(surface_);
  wl_display_flush(display_);
  wl_event_queue_destroy(queue_);
}

void WaylandPresenter::OnGlobal(void* data, wl_registry* registry, uint32_t name,
                                const char* interface, uint32_t) {
  auto* self = static_cast<WaylandPresenter*>(data);
  if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self->shm_) {
    self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}

void WaylandPresenter::OnRelease(void* data, wl_buffer* buffer) {
  for (Buffer& b : static_cast<WaylandPresenter*>(data)->buffers_) {
    if (b.buffer == buffer) b.busy = false;
  }
}

void WaylandPresenter::OnFrameDone(void* data, wl_callback* callback, uint32_t) {
  auto* self = static_cast<WaylandPresenter*>(data);
  wl_callback_destroy(callback);
  if (self->frame_ == callback) self->frame_ = nullptr;
}

bool WaylandPresenter::Start(std::string& error) {
  auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), queue_);
  wl_registry* registry = wl_display_get_registry(display);
  wl_proxy_wrapper_destroy(display);
  wl_registry_add_listener(registry, &kRegistryListener, this);
  wl_display_roundtrip_queue(display_, queue_);
  wl_registry_destroy(registry);
  if (!shm_) {
    error = "cannot draw in the window: the compositor offers no shared memory (wl_shm)";
    return false;
  }
  return true;
}

void WaylandPresenter::DropBuffers() {
  for (Buffer& b : buffers_) {
    if (b.buffer) wl_buffer_destroy(b.buffer);
    b = Buffer{};
  }
  if (memory_ != MAP_FAILED) munmap(memory_, memorySize_);
  memory_ = MAP_FAILED;
  width_ = height_ = 0;
}

bool WaylandPresenter::Fit(int width, int height) {
  if (width == width_ && height == height_ && buffers_[0].buffer) return true;
  DropBuffers();
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  const int fd = memfd_create("zentrova-window", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(bytes * buffers_.size())) != 0) {
    close(fd);
    return false;
  }
  memorySize_ = bytes * buffers_.size();
  memory_ = mmap(nullptr, memorySize_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory_ == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(memorySize_));
  for (size_t i = 0; i < buffers_.size(); ++i) {
    Buffer& b = buffers_[i];
    b.buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(bytes * i), width, height,
                                         width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(b.buffer, &kBufferListener, this);
    b.pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory_) + bytes * i);
  }
  wl_shm_pool_destroy(pool);
  close(fd);
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  return true;
}

void WaylandPresenter::Dispatch(int waitMs) {
  while (wl_display_prepare_read_queue(display_, queue_) != 0) {
    wl_display_dispatch_queue_pending(display_, queue_);
  }
  wl_display_flush(display_);
  pollfd ready{wl_display_get_fd(display_), POLLIN, 0};
  if (poll(&ready, 1, waitMs) > 0) {
    wl_display_read_events(display_);
  } else {
    wl_display_cancel_read(display_);
  }
  wl_display_dispatch_queue_pending(display_, queue_);
}

WaylandPresenter::Buffer* WaylandPresenter::FreeBuffer() {
  for (Buffer& b : buffers_) {
    if (!b.busy) return &b;
  }
  return nullptr;
}

bool WaylandPresenter::Present(FramePainter& painter) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  if (width <= 0 || height <= 0) return false;
  Dispatch(0);
  // The pace: the compositor has shown the last frame (as vsync would wait for it).
  for (int waited = 0; frame_ && waited < kFrameWaitMs; waited += 5) Dispatch(5);
  if (frame_) {
    wl_callback_destroy(frame_);
    frame_ = nullptr;
  }
  if (width != width_ || height != height_) {
    if (!Fit(width, height)) return false;
    painter.PaintWholeNext();
  }
  Buffer* buffer = FreeBuffer();
  for (int waited = 0; !buffer && waited < kFrameWaitMs; waited += 5) {
    Dispatch(5);
    buffer = FreeBuffer();
  }
  if (!buffer) return false;  // the painter keeps what changed for the next refresh
  if (!painter.Paint(width, height, pixels_.data(), width)) return false;
  const std::vector<Rect>& painted = painter.painted();
  for (Buffer& b : buffers_) {
    if (painter.paintedWhole()) b.whole = true;
    if (!b.whole) b.missing.insert(b.missing.end(), painted.begin(), painted.end());
  }
  // The buffer catches up with what it missed while the other was out, then goes out itself.
  if (buffer->whole) {
    std::memcpy(buffer->pixels, pixels_.data(), pixels_.size() * 4);
  } else {
    for (const Rect& r : buffer->missing) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        std::memcpy(buffer->pixels + y * width + r.x, pixels_.data() + y * width + r.x,
                    static_cast<size_t>(r.w) * 4);
      }
    }
  }
  buffer->whole = false;
  buffer->missing.clear();
  buffer->busy = true;
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  // What differs from the buffer shown before: the rectangles painted now.
  if (painter.paintedWhole() || wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) < 4) {
    wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  } else {
    for (const Rect& r : painted) wl_surface_damage_buffer(surface_, r.x, r.y, r.w, r.h);
  }
  frame_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_, &kFrameListener, this);
  wl_surface_commit(surface_);
  wl_display_flush(display_);
  return true;
}

}  // namespace

std::unique_ptr<Presenter> MakeWaylandPresenter(SDL_Window* window, std::string& error) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
      !info.info.wl.display || !info.info.wl.surface) {
    error = std::string("cannot draw in the window: no Wayland surface (") + SDL_GetError() + ")";
    return nullptr;
  }
  auto presenter =
      std::make_unique<WaylandPresenter>(window, info.info.wl.display, info.info.wl.surface);
  if (!presenter->Start(error)) return nullptr;
  return presenter;
}

}  // namespace zentrova::hosts
