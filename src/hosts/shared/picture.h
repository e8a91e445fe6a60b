#pragma once
// The picture a VGA monitor shows for one Frame, as 32-bit 0xAARRGGBB pixels: no SDL.

#include <cstdint>
#include <span>

#include "hosts/shared/layout.h"
#include "pc/frame.h"

namespace zentrova::hosts {

// The adapter's blink counters at one moment: the cursor blinks every 16 frames and blinking
// characters every 32, on the 70 Hz refresh.
struct BlinkPhase {
  bool cursorOn = true;
  bool charactersOn = true;
  bool operator==(const BlinkPhase&) const = default;
};
BlinkPhase BlinkPhaseAt(int64_t micros);
// The first moment after `micros` at which the blink phase changes.
int64_t NextBlinkChange(int64_t micros);

// The active picture in pixels: mode 13h 320x200; text in 9-dot cells, 720x400 (40 columns at
// double width); other graphics modes their own size (shown black).
struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};
PictureSize PictureSizeOf(const pc::Frame& frame);
// The picture pixels of one of a text frame's dots across: 2 at 40 columns and fewer, else 1.
int TextDotWidth(const pc::Frame& frame);

// True when the picture of this frame depends on the blink phase (a visible cursor, or a cell
// with the blink bit while blinking is on).
bool DependsOnBlink(const pc::Frame& frame);

// 0xFFRRGGBB of a DAC entry (6-bit values widened as the DAC's output shows them).
uint32_t DacColor(const pc::Frame& frame, int entry);
inline uint32_t BorderColor(const pc::Frame& frame) {
  return DacColor(frame, frame.BorderEntry());
}

// Draws the frame into `pixels` (PictureSizeOf(frame), `pitch` pixels a row).
void RenderPicture(const pc::Frame& frame, BlinkPhase phase, uint32_t* pixels, int pitch);
// The same for the parts of the picture that show `units` (pixels in the graphics modes, cells
// in the text modes); the rest of `pixels` is left as it is.
void RenderPictureUnits(const pc::Frame& frame, BlinkPhase phase, uint32_t* pixels, int pitch,
                        std::span<const Rect> units);
// The picture pixels that show `units`, clipped to the picture.
Rect PictureAreaOf(const pc::Frame& frame, Rect units);

}  // namespace zentrova::hosts
