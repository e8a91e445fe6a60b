#include "hosts/window/sdl_window.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/shared/layout.h"
#include "hosts/window/display_modes.h"
#include "hosts/window/window_options.h"
#include "hosts/window/x11_errors.h"

namespace zentrova::hosts {

namespace {

std::string HexId(uint64_t id) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
  return text;
}

// Where the window's id came from: the saver's environment, unless the option named it.
std::string WindowIdSource(uint64_t id) {
  const char* saverWindow = std::getenv("XSCREENSAVER_WINDOW");
  return saverWindow && ParseWindowId(saverWindow) == id ? "XSCREENSAVER_WINDOW" : "--window-id";
}

}  // namespace

SdlWindow::~SdlWindow() {
  Destroy();
  if (started_) SDL_Quit();
}

bool SdlWindow::StartVideo(std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The run's signals are taken in one place for every front-end (Signals), not by SDL.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A write to an X server that went away fails, and the run ends as it does for that
  // (EndRunWhenTheXServerGoes), rather than by the signal.
  std::signal(SIGPIPE, SIG_IGN);
  if (options_.ScreensaverRole()) {
    // The saver that runs us is the screensaver: inhibiting it would wake it.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A window id is an X window's, whatever driver the environment asks for (SDL_VIDEODRIVER
    // would win over a hint of normal priority).
    if (options_.root || options_.windowId) {
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    }
  } else {
    // The window shows a screensaver-like display: keep the desktop from blanking it.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display for the window (") + SDL_GetError() + "); try --headless";
    return false;
  }
  started_ = true;
  // With no display SDL falls back to a driver that shows nothing: a run no one can see is not
  // a window, unless the environment asked for that driver.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && std::strstr(asked, driver))) {
    error =
        "no display for the window (neither DISPLAY nor WAYLAND_DISPLAY leads to one); try "
        "--headless";
    return false;
  }
  ToleratePassingWindowErrors();
  return true;
}

std::string SdlWindow::LostDisplay() const {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window_ || !SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
    return "";
  // libwayland-client is SDL's: looked up where SDL loaded it, so that the build needs no
  // Wayland headers of its own.
  using GetError = int (*)(struct wl_display*);
  void* symbol = dlsym(RTLD_DEFAULT, "wl_display_get_error");
  if (!symbol) {
    if (void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD))
      symbol = dlsym(library, "wl_display_get_error");
  }
  if (!symbol || reinterpret_cast<GetError>(symbol)(info.info.wl.display) == 0) return "";
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return std::string("the Wayland compositor ") + (name && *name ? name : "wayland-0");
#else
  return "";
#endif
}

bool SdlWindow::Create(std::string& error) {
  return options_.root || options_.windowId ? CreateForeign(error) : CreateOwn(error);
}

void SdlWindow::Destroy() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

bool SdlWindow::CreateForeign(std::string& error) {
  foreignId_ = options_.windowId ? *options_.windowId : foreign_.Root();
  if (!foreignId_) {
    error = "--root: cannot find the root window (this build has no Xlib, or no X display)";
    return false;
  }
  // SDL takes a window that does not exist and fails later with X errors of its own.
  if (options_.windowId && foreign_.Missing(foreignId_)) {
    error = WindowIdSource(foreignId_) + " " + HexId(foreignId_) + ": no such window";
    return false;
  }
  foreignSize_ = foreign_.Size(foreignId_);
  window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(foreignId_)));
  if (!window_) {
    error = "cannot draw into window " + std::to_string(foreignId_) + ": " + SDL_GetError();
    return false;
  }
  return true;
}

bool SdlWindow::CreateOwn(std::string& error) {
  const int display = options_.display.value_or(0);
  if (display >= SDL_GetNumVideoDisplays()) {
    error = "--display " + std::to_string(display) + ": there are " +
            std::to_string(SDL_GetNumVideoDisplays()) + " displays (0 is the first)";
    return false;
  }
  SDL_Rect usable{0, 0, 1280, 960};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
  const int k = DefaultWindowMultiple(usable.w, usable.h);
  std::vector<DisplayModeInfo> infos;
  std::vector<SDL_DisplayMode> modes;
  for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    modes.push_back(mode);
    infos.push_back({mode.w, mode.h, mode.refresh_rate});
  }
  if (const auto pick = PickSeventyHertzMode(infos)) fullscreenMode_ = modes[*pick];
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) {
    flags |= fullscreenMode_ ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  window_ = SDL_CreateWindow("Zentrova", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                             SDL_WINDOWPOS_CENTERED_DISPLAY(display), 640 * k, 480 * k, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  if (fullscreenMode_) SDL_SetWindowDisplayMode(window_, &*fullscreenMode_);
  SDL_SetWindowMinimumSize(window_, 160, 120);
  return true;
}

int SdlWindow::RefreshHz() const {
  SDL_DisplayMode mode{};
  return SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
}

bool SdlWindow::Visible() const {
  return !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

void SdlWindow::Hide() {
  if (!foreign()) SDL_HideWindow(window_);
}

bool SdlWindow::ToggleFullscreen() {
  if (foreign()) return false;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full              ? 0
                                   : fullscreenMode_ ? SDL_WINDOW_FULLSCREEN
                                                     : SDL_WINDOW_FULLSCREEN_DESKTOP);
  return true;
}

bool SdlWindow::ForeignResized(int64_t nowMicros) {
  if (!foreign() || nowMicros < nextForeignCheck_) return false;
  nextForeignCheck_ = nowMicros + kForeignSizeMicros;
  const std::pair<int, int> size = foreign_.Size(foreignId_);
  return size != foreignSize_ && size.first > 0;
}

}  // namespace zentrova::hosts
