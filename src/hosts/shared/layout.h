#pragma once
// Where the picture and its overscan border go in a window: pure arithmetic, no SDL.

namespace zentrova::hosts {

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Rect&) const = default;
};

struct PictureLayout {
  Rect border;   // filled with the border colour; black outside it
  Rect picture;  // the frame, scaled
  bool operator==(const PictureLayout&) const = default;
};

// The picture of `sourceWidth` x `sourceHeight` pixels shown at 4:3 in an output of
// `outputWidth` x `outputHeight` pixels, centred.
// Free scaling: the border and picture together are the largest 4:3 rectangle that fits; the
// picture is 15/16 of it, so a band of 1/32 of each side shows the border.
// Integer scaling: whole-number factors per axis. The largest exact 4:3 pair that fits wins;
// when none fits (320x200 needs 1600x1200), the pair closest to 4:3, then the larger one. The
// border takes up to 1/30 of the picture on each side, as far as the output leaves room. An
// output smaller than the source falls back to free scaling.
PictureLayout ComputeLayout(int outputWidth, int outputHeight, int sourceWidth, int sourceHeight,
                            bool integerScale);

// The default window: the largest whole multiple of 640x480 that fits three quarters of the
// desktop (at least 1).
int DefaultWindowMultiple(int desktopWidth, int desktopHeight);

}  // namespace zentrova::hosts
