// A second X client on the program's window for bench/key_latency.sh: it asks for the window's
// key presses too, so the X server hands it each key at the moment it hands it to the program,
// and prints that moment on the steady clock ("press KEYCODE MICROS", keycodes as X numbers
// them) until it is ended. It draws nothing and asks nothing of the program.
// Usage: key_probe WINDOW_ID
#include <X11/Xlib.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: key_probe WINDOW_ID\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "key_probe: no X display\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XSelectInput(display, window, KeyPressMask);
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != KeyPress) continue;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::printf("press %u %lld\n", event.xkey.keycode, t.tv_sec * 1'000'000LL + t.tv_nsec / 1000);
    std::fflush(stdout);
  }
}
