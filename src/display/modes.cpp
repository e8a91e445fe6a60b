/*
 * Sets the adapter's mode and refits the scene to it. SwitchDisplayMode settles the limits and
 * colours, calls SetUpDisplay, then resets the shapes, checks the mirrors and redraws.
 * SetUpDisplay leaves the DAC black, so the rebuilding stays unseen until the palette is uploaded
 * at the end.
 */
#include "display/modes.h"

#include "display/palette.h"
#include "render/plot_queue.h"
#include "render/shapes.h"
#include "scene/layout.h"

namespace zentrova {

namespace {

constexpr int kGraphicsMode = 0x13;

// maxSquares, visibleSquares and plotCapacity of the mode in force.
void ApplySquareLimits(State& s) {
  Scene& sc = s.scene;
  if (!s.TextMode()) {
    sc.maxSquares = 7;
    sc.plotCapacity = 10000;
  } else {
    sc.maxSquares = 4;
    if (sc.visibleSquares > 4) sc.visibleSquares = 4;
    sc.plotCapacity = 5000;
  }
}

}  // namespace

int VideoModeForLetter(char letter, int current) {
  switch (letter) {
    case 'S':
      return 1;
    case 'D':
    case 'Q':
      // Both are mode 3. SetUpDisplay tells them apart by the 8x8 font, which fits 50 rows where D
      // has 25.
      return 3;
    case 'G':
      return kGraphicsMode;
    default:
      return current;
  }
}

void ApplyModeLimits(State& s) {
  ApplySquareLimits(s);
  const int16_t block = s.TextMode() ? kTextBlock : kGraphicsBlock;
  for (int i = 1; i < 4; ++i) s.squares[i].colorBase = static_cast<int16_t>(i * block);
}

void SetUpDisplay(State& s) {
  Scene& sc = s.scene;
  BlackOut(s);
  s.pc.SetVideoMode(sc.videoMode);
  s.pc.HideCursor();
  BlackOut(s);  // the mode set loaded the adapter's default colours
  if (sc.modeLetter == 'Q') s.pc.LoadRomFont8x8();
  if (s.pc.InGraphicsMode() && sc.videoMode != kGraphicsMode) {
    // Only mode 13h has the byte-per-pixel surface the drawing code writes.
    sc.videoMode = 1;
    s.pc.SetVideoMode(1);
    s.pc.HideCursor();
    BlackOut(s);
  }
  // Each attribute colour selects the DAC entry of its own number, and the seventeenth byte gives
  // the border entry 16, the margin colour.
  for (int i = 0; i < 17; ++i) s.attributeTable[i] = static_cast<uint8_t>(i);
  if (sc.videoMode == kGraphicsMode) {
    sc.screenWidth = 320;
    sc.screenHeight = 200;
    return;
  }
  switch (sc.modeLetter) {
    case 'S':
      sc.screenWidth = 40;
      sc.screenHeight = 25;
      break;
    case 'D':
      sc.screenWidth = 80;
      sc.screenHeight = 25;
      break;
    case 'Q':
      sc.screenWidth = 80;
      sc.screenHeight = 50;
      break;
    default: {
      uint8_t record[64];
      s.pc.GetVideoState(record);
      // In the BIOS state record, byte 5 is the low byte of the column count and byte 34 the
      // number of rows.
      sc.screenWidth = record[5];
      sc.screenHeight = record[34];
      break;
    }
  }
}

void SwitchDisplayMode(State& s, char letter) {
  Scene& sc = s.scene;
  // Saved before videoMode changes, because ConvertColorSets compares the two to decide on a
  // conversion.
  sc.previousVideoMode = sc.videoMode;
  sc.modeLetter = letter;
  sc.videoMode = static_cast<int16_t>(VideoModeForLetter(letter, sc.videoMode));
  ApplySquareLimits(s);
  ConvertColorSets(s);
  SetUpDisplay(s);
  for (Square& q : s.squares) {
    const int16_t side = q.kind == '1' ? 5 : 15;
    q.width = side;
    q.height = side;
    q.slant = 0;
  }
  ComputeShapeGeometry(s);
  SetMirrorsX(s, sc.mirrorsX);
  // A mirror count that is too large falls back to 1. X is settled first, so Y is judged against
  // the final X.
  if (LayoutExceedsLimits(s)) sc.mirrorsX = 1;
  SetMirrorsY(s, sc.mirrorsY);
  if (LayoutExceedsLimits(s)) sc.mirrorsY = 1;
  ComputeMirrorCells(s);
  // Placements made in a larger mode would reach past this screen.
  EnsureLayoutFits(s);
  PlaceSquares(s);
  ClearScreen(s);
  DrawAllSquares(s);
  // The mode set loaded the BIOS mapping, where attribute 8, for one, does not select DAC entry 8.
  if (s.TextMode()) ApplyAttributePalette(s);
  UploadPalette(s);
}

}  // namespace zentrova
