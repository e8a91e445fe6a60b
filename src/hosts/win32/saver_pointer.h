#pragma once
// When the pointer ends a screensaver of our own: pure, no Win32.

namespace zentrova::hosts {

// How far the pointer has gone since it came to rest, in screen pixels. The first motion only
// marks where it rests: Windows sends one to a window that appears under a resting pointer.
class PointerRest {
 public:
  static constexpr int kEndDistance = 8;  // pixels, either way

  // True once the pointer at (x, y) on the screen is more than kEndDistance from its rest.
  bool Moved(int x, int y) {
    if (!rested_) {
      rested_ = true;
      restX_ = x;
      restY_ = y;
      return false;
    }
    const auto beyond = [](int distance) {
      return distance > kEndDistance || -distance > kEndDistance;
    };
    return beyond(x - restX_) || beyond(y - restY_);
  }

 private:
  bool rested_ = false;
  int restX_ = 0;
  int restY_ = 0;
};

}  // namespace zentrova::hosts
