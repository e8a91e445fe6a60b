#pragma once
// The window the run draws in, and SDL's video under it. Owns SDL's start-up (with the run's
// hints) and its end, and the SDL_Window: one of our own on --display, whose fullscreen takes the
// display's 70 Hz mode where it has one, or the screensaver's (--window-id, XSCREENSAVER_WINDOW,
// --root), drawn into but never hidden, resized or closed, and made afresh when it changes size.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "hosts/shared/run_options.h"
#include "hosts/window/foreign_window.h"

namespace zentrova::hosts {

class SdlWindow {
 public:
  explicit SdlWindow(const RunOptions& options) : options_(options) {}
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow();

  // Starts SDL's video; false with a message when there is no display.
  bool StartVideo(std::string& error);
  // Makes the window (again, after Destroy); false with a message.
  bool Create(std::string& error);
  void Destroy();

  SDL_Window* get() const { return window_; }
  bool foreign() const { return foreignId_ != 0; }
  // The refresh rate of the window's display, 0 when it does not say.
  int RefreshHz() const;
  // Neither hidden nor minimised.
  bool Visible() const;
  // Hides a window of our own; a foreign one is not ours to hide.
  void Hide();
  // Between the window and fullscreen; false when there is no such change (a foreign window).
  bool ToggleFullscreen();

  // The name of the display whose connection broke under the window (a Wayland compositor that
  // went away: SDL then only sends SDL_QUIT, as for a close), or empty while it holds. X11's
  // end is taken elsewhere (EndRunWhenTheXServerGoes).
  std::string LostDisplay() const;

  // True when the foreign window changed size: SDL sees that only in a window made afresh from
  // it (Destroy, Create). Looks every kForeignSizeMicros, at NextForeignCheck() next.
  bool ForeignResized(int64_t nowMicros);
  int64_t NextForeignCheck() const { return nextForeignCheck_; }
  static constexpr int64_t kForeignSizeMicros = 100'000;

 private:
  bool CreateOwn(std::string& error);
  bool CreateForeign(std::string& error);

  const RunOptions& options_;
  bool started_ = false;
  SDL_Window* window_ = nullptr;
  uint64_t foreignId_ = 0;
  ForeignWindow foreign_;
  std::pair<int, int> foreignSize_{0, 0};
  int64_t nextForeignCheck_ = 0;
  // The fullscreen mode at 70 Hz where the display has one; else the desktop at its own rate.
  std::optional<SDL_DisplayMode> fullscreenMode_;
};

}  // namespace zentrova::hosts
