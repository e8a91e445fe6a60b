#pragma once
// The display thread's sleep between refreshes: until the window has events, another thread
// wakes it, or the time is up. On X11 it polls the X connection itself, so that a refresh with
// no events makes no call into SDL's event pump (which reads the empty socket about 16 times
// each); elsewhere it is SDL's own wait, and a wake an SDL event.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace zentrova::hosts {

class EventWait {
 public:
  // `push`: the other threads' wake where SDL's own wait is used; it must not block.
  explicit EventWait(std::function<void()> push);
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;
  ~EventWait();

  // Once the window is made: where it is an X11 window, the wait polls its connection.
  void Attach(SDL_Window* window);
  // Sleeps for `micros` at most (0: only looks); true when events may wait in SDL's queue:
  // pump it and read them. `nowMicros` (any clock) spaces the pumps made on no sign at all.
  bool Wait(int64_t micros, int64_t nowMicros);
  // Any thread; never blocks.
  void Wake();

  // SDL's pump does some work on a timer (focus changes it holds back 200 ms, the screensaver's
  // reset): it runs at least this often, as often as a sleeping display looks around.
  static constexpr int64_t kPumpMicros = 250'000;

 private:
  bool WaitOnX11(int64_t micros, int64_t nowMicros);

  std::function<void()> push_;
  void* display_ = nullptr;  // the X connection, where attached
  int wakeRead_ = -1;        // a pipe Wake writes to, polled beside the connection
  int wakeWrite_ = -1;
  std::atomic<bool> direct_{false};
  int64_t lastPump_ = 0;
};

}  // namespace zentrova::hosts
