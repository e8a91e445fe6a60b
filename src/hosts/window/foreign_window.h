#pragma once
// The screensaver's window, seen through Xlib: its root, and its size (SDL does not notice when a
// window it did not create changes size). Without Xlib in the build both answer nothing.

#include <cstdint>
#include <utility>

namespace zentrova::hosts {

class ForeignWindow {
 public:
  ForeignWindow() = default;
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;
  ~ForeignWindow();

  // The root window of the default screen, 0 when there is none.
  uint64_t Root();
  // The window's size, or 0 by 0 when it is gone or cannot be asked.
  std::pair<int, int> Size(uint64_t id);
  // True when the X server says there is no window `id`; false where it cannot be asked.
  bool Missing(uint64_t id);

 private:
  bool Connect();
  void* display_ = nullptr;  // the Xlib connection, apart from SDL's
};

}  // namespace zentrova::hosts
