/*
 * Turns a frame into terminal cells, drawing 320x200 graphics either as a picture over the cells
 * or as half blocks within them. ComposeFrame reduces the palette and composes the whole cell grid
 * first, then lets the chosen blitter overwrite the fitted rectangle. ComposeScreen does the same
 * with half blocks only and touches no picture.
 */
#include "hosts/terminal/blitters.h"

namespace zentrova::hosts {

namespace {

constexpr int kHalfBlockPixelsAcross = 1;
constexpr int kHalfBlockPixelsDown = 2;

void DrawInHalfBlocks(const pc::Frame& frame, const TermPalette& colors, const CellRect& place,
                      BlitTarget& target) {
  DrawHalfBlocks(frame, colors, place, target.cells);
  // A picture shown for an earlier frame would otherwise stay over these cells.
  target.picture.Remove(target.overlay);
}

// The picture lies over the cells the half blocks would take; they stay blank beneath.
void DrawPicture(const pc::Frame& frame, const TermPalette& colors, const CellRect& place,
                 BlitTarget& target) {
  FillCells(target.cells, place, colors.black);
  target.picture.Show(frame, place, target.overlay);
}

// In order of preference: the first usable entry wins. The half blocks accept every terminal, so
// an entry placed after them would never be chosen.
constexpr Blitter kBlitters[] = {
    {"kitty graphics picture", 0, 0, U'\0',
     [](const TerminalTraits& traits) { return traits.kittyGraphics; }, DrawPicture,
     "\x1b_Ga=d,d=A,q=2\x1b\\"},
    {"upper half blocks", kHalfBlockPixelsAcross, kHalfBlockPixelsDown, kUpperHalfBlock,
     [](const TerminalTraits&) { return true; }, DrawInHalfBlocks, ""},
};

}  // namespace

std::span<const Blitter> Blitters() {
  return kBlitters;
}

const Blitter& ChooseBlitter(const TerminalTraits& traits) {
  for (const Blitter& blitter : kBlitters)
    if (blitter.usable(traits)) return blitter;
  return kBlitters[std::size(kBlitters) - 1];
}

// Samples the nearest source pixel without blending. Nothing is clipped here, so `place` must lie
// within the cell grid.
void DrawHalfBlocks(const pc::Frame& frame, const TermPalette& colors, const CellRect& place,
                    TermScreen& cells) {
  const int pixelRows = kHalfBlockPixelsDown * place.height;
  const int pixelColumns = kHalfBlockPixelsAcross * place.width;
  for (int row = 0; row < place.height; ++row) {
    const int top = (kHalfBlockPixelsDown * row) * 200 / pixelRows;
    const int bottom = (kHalfBlockPixelsDown * row + 1) * 200 / pixelRows;
    const uint8_t* upper = frame.pixels.data() + top * 320;
    const uint8_t* lower = frame.pixels.data() + bottom * 320;
    TermCell* out = cells.cells.data() + (place.row + row) * cells.width + place.column;
    for (int column = 0; column < place.width; ++column) {
      // At a width of 80, column 10 reads source pixel 40.
      const int x = column * 320 / pixelColumns;
      const TermColor a = colors.dac[upper[x]];
      const TermColor b = colors.dac[lower[x]];
      // Where both halves match, a space in the background colour is enough and the foreground
      // does not matter.
      out[column] =
          a == b ? TermCell{U' ', kAnyColor, b, false} : TermCell{kUpperHalfBlock, a, b, false};
    }
  }
}

void ComposeFrame(const pc::Frame& frame, BlinkPhase blink, ColorDepth depth,
                  const Blitter& blitter, int columns, int rows, BlitTarget& target,
                  double cellAspect) {
  const TermPalette colors = ReducePalette(frame, depth);
  ComposeCells(frame, blink, colors, columns, rows, target.cells, cellAspect);
  if (frame.graphics && frame.mode == 0x13) {
    blitter.draw(frame, colors, FitGraphics(columns, rows, cellAspect), target);
  } else {
    // Text and other modes live in the cells alone, so a picture from an earlier graphics frame
    // has to go.
    target.picture.Remove(target.overlay);
  }
}

void ComposeScreen(const pc::Frame& frame, BlinkPhase blink, ColorDepth depth, int columns,
                   int rows, TermScreen& screen, double cellAspect) {
  const TermPalette colors = ReducePalette(frame, depth);
  ComposeCells(frame, blink, colors, columns, rows, screen, cellAspect);
  if (frame.graphics && frame.mode == 0x13)
    DrawHalfBlocks(frame, colors, FitGraphics(columns, rows, cellAspect), screen);
}

}  // namespace zentrova::hosts
