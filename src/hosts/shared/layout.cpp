/*
 * Works out centred rectangles for the picture and its border from plain sizes, with no state.
 * ComputeLayout either hands over to FreeLayout or searches pairs of whole-number factors for the
 * best 4:3 shape, then fits a border around the result. DefaultWindowMultiple stands apart and
 * only picks a starting window size.
 */
#include "hosts/shared/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zentrova::hosts {

namespace {

Rect Centred(int outputWidth, int outputHeight, int w, int h) {
  return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

PictureLayout FreeLayout(int outputWidth, int outputHeight) {
  int w = outputWidth;
  int h = outputHeight;
  // Whichever side is too long for 4:3 is cut. For 1920x1080, 5760 > 4320, so the border becomes
  // 1440x1080 and the picture 1350x1012. The 64-bit products keep large sizes from overflowing.
  if (int64_t{w} * 3 > int64_t{h} * 4) {
    w = static_cast<int>(int64_t{h} * 4 / 3);
  } else {
    h = static_cast<int>(int64_t{w} * 3 / 4);
  }
  PictureLayout layout;
  layout.border = Centred(outputWidth, outputHeight, w, h);
  layout.picture = Centred(outputWidth, outputHeight, w * 15 / 16, h * 15 / 16);
  return layout;
}

}  // namespace

PictureLayout ComputeLayout(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight,
                            bool integerScale) {
  outputWidth = std::max(outputWidth, 1);
  outputHeight = std::max(outputHeight, 1);
  if (!integerScale || sourceWidth <= 0 || sourceHeight <= 0 || outputWidth < sourceWidth ||
      outputHeight < sourceHeight) {
    return FreeLayout(outputWidth, outputHeight);
  }
  // Both limits are at least 1 here, because an output smaller than the source has already
  // returned.
  const int maxX = outputWidth / sourceWidth;
  const int maxY = outputHeight / sourceHeight;
  int bestX = 1;
  int bestY = 1;
  bool bestExact = false;
  double bestError = 1e9;
  int64_t bestArea = 0;
  for (int a = 1; a <= maxX; ++a) {
    for (int b = 1; b <= maxY; ++b) {
      const int64_t w = int64_t{a} * sourceWidth;
      const int64_t h = int64_t{b} * sourceHeight;
      const bool exact = w * 3 == h * 4;
      // The logarithm makes a picture too wide by some factor count the same as one too narrow by
      // that factor.
      const double error =
          std::abs(std::log(static_cast<double>(w * 3) / static_cast<double>(h * 4)));
      const int64_t area = w * h;
      bool better;
      if (exact != bestExact) {
        better = exact;
      } else if (exact) {
        better = area > bestArea;
      } else {
        // Pairs such as 1x1 and 2x2 have the same shape but may differ by rounding, so errors
        // within 1e-12 count as equal and the larger area decides.
        better =
            error < bestError - 1e-12 || (std::abs(error - bestError) <= 1e-12 && area > bestArea);
      }
      if (better) {
        bestX = a;
        bestY = b;
        bestExact = exact;
        bestError = error;
        bestArea = area;
      }
    }
  }
  PictureLayout layout;
  const int w = bestX * sourceWidth;
  const int h = bestY * sourceHeight;
  layout.picture = Centred(outputWidth, outputHeight, w, h);
  // A band of 1/30 on each side makes the picture 15/16 of the whole, as in free scaling. The
  // second limit keeps the border inside the output: a 1280x1000 picture in 1280x1024 gets bands
  // of 0 and 12.
  const int bandX = std::min(w / 30, (outputWidth - w) / 2);
  const int bandY = std::min(h / 30, (outputHeight - h) / 2);
  layout.border = {layout.picture.x - bandX, layout.picture.y - bandY, w + 2 * bandX,
                   h + 2 * bandY};
  return layout;
}

int DefaultWindowMultiple(int desktopWidth, int desktopHeight) {
  // The tighter axis decides: a 2560x1440 desktop gives min(3, 2) = 2.
  const int k = std::min(desktopWidth * 3 / 4 / 640, desktopHeight * 3 / 4 / 480);
  return std::max(k, 1);
}

}  // namespace zentrova::hosts
