#pragma once
// The ways of drawing mode 13h's picture in a terminal, one row each: in cells with a glyph, or
// as a picture the terminal scales itself. The terminal's capabilities choose the first row it
// can show.

#include <span>
#include <string>
#include <string_view>

#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/kitty_image.h"
#include "hosts/terminal/screen.h"
#include "pc/frame.h"

namespace zentrova::hosts {

// The upper half block: its ink is a cell's top pixel, its background the bottom one.
inline constexpr char32_t kUpperHalfBlock = U'\x2580';

// What a blitter draws into: the cells, and a picture laid over them.
struct BlitTarget {
  TermScreen& cells;
  KittyImage& picture;
  std::string& overlay;  // written after the cells, in the same frame
};

struct Blitter {
  std::string_view name;
  // The picture's pixels a cell shows, across and down; 0 when the terminal scales the picture.
  int pixelsAcross;
  int pixelsDown;
  char32_t glyph;  // the one glyph it draws with; U'\0' for none
  bool (*usable)(const TerminalTraits& traits);
  // Draws `frame` (mode 13h) over the cells of `place`.
  void (*draw)(const pc::Frame& frame, const TermPalette& colors, const CellRect& place,
               BlitTarget& target);
  // What the way out writes to take its drawing away.
  std::string_view leave;
};

// Best first; the last is usable in any terminal.
std::span<const Blitter> Blitters();
const Blitter& ChooseBlitter(const TerminalTraits& traits);

// Mode 13h in upper half blocks over the cells of `place`: two pixels a cell.
void DrawHalfBlocks(const pc::Frame& frame, const TermPalette& colors, const CellRect& place,
                    TermScreen& cells);

// The whole terminal of `columns` x `rows` for this frame, mode 13h drawn by `blitter`; a picture
// over the cells is taken away when the frame has none.
// `cellAspect`: a cell's height over its width.
void ComposeFrame(const pc::Frame& frame, BlinkPhase blink, ColorDepth depth,
                  const Blitter& blitter, int columns, int rows, BlitTarget& target,
                  double cellAspect = kUsualCellAspect);

}  // namespace zentrova::hosts
