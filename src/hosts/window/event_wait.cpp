#include "hosts/window/event_wait.h"

#include <SDL_syswm.h>

#include <utility>

#ifdef ZENTROVA_HAVE_X11
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <ctime>
#endif

namespace zentrova::hosts {

EventWait::EventWait(std::function<void()> push) : push_(std::move(push)) {}

EventWait::~EventWait() {
#ifdef ZENTROVA_HAVE_X11
  if (wakeRead_ >= 0) close(wakeRead_);
  if (wakeWrite_ >= 0) close(wakeWrite_);
#endif
}

void EventWait::Attach(SDL_Window* window) {
#ifdef ZENTROVA_HAVE_X11
  if (direct_.load()) return;  // a window made afresh is on the same connection
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  for (const int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
  display_ = info.info.x11.display;
  direct_.store(true);
#else
  (void)window;
#endif
}

void EventWait::Wake() {
#ifdef ZENTROVA_HAVE_X11
  if (direct_.load()) {
    const char byte = 1;
    // A full pipe holds a wake already.
    [[maybe_unused]] const ssize_t written = write(wakeWrite_, &byte, 1);
    return;
  }
#endif
  push_();
}

bool EventWait::Wait(int64_t micros, int64_t nowMicros) {
#ifdef ZENTROVA_HAVE_X11
  if (direct_.load()) return WaitOnX11(micros, nowMicros);
#else
  (void)nowMicros;
#endif
  const int ms = micros <= 0 ? 0 : static_cast<int>((micros + 999) / 1000);
  return SDL_WaitEventTimeout(nullptr, ms) == 1;
}

bool EventWait::WaitOnX11(int64_t micros, int64_t nowMicros) {
#ifdef ZENTROVA_HAVE_X11
  auto* display = static_cast<Display*>(display_);
  bool pump = nowMicros - lastPump_ >= kPumpMicros;
  // Sends what SDL left in the buffer, and takes what came with a reply (the present's sync)
  // into the queue: then the socket has nothing that poll would not see.
  if (!pump && XPending(display) > 0) pump = true;
  if (!pump) {
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const int64_t wait = micros > kPumpMicros ? kPumpMicros : micros < 0 ? 0 : micros;
    const timespec timeout{static_cast<time_t>(wait / 1'000'000),
                           static_cast<long>(wait % 1'000'000 * 1000)};
    if (ppoll(fds, 2, &timeout, nullptr) > 0) {
      if (fds[1].revents) {
        char bytes[64];
        while (read(wakeRead_, bytes, sizeof bytes) > 0) {
        }
      }
      // A wake may have come with an event pushed into SDL's queue (an end signal's quit).
      pump = true;
    }
  }
  if (pump) lastPump_ = nowMicros;
  return pump;
#else
  (void)micros;
  (void)nowMicros;
  return false;
#endif
}

}  // namespace zentrova::hosts
