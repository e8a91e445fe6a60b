#pragma once
// What the terminal shows for one Frame, cell by cell: the PC's text cells one to one, mode 13h
// drawn by a blitter (blitters.h), and the border colour around.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/shared/picture.h"
#include "hosts/terminal/colors.h"
#include "pc/frame.h"

namespace zentrova::hosts {

// The foreground of a blank cell: it shows no ink, so any colour in force will do.
inline constexpr TermColor kAnyColor = 0xFFFFFFFF;

struct TermCell {
  char32_t glyph = U' ';
  TermColor foreground = kAnyColor;
  TermColor background = 0;
  bool underline = false;  // the PC's cursor
  bool operator==(const TermCell&) const = default;
};

struct TermScreen {
  int width = 0;
  int height = 0;
  std::vector<TermCell> cells;  // row after row
  const TermCell& at(int column, int row) const { return cells[row * width + column]; }
};

struct CellRect {
  int column = 0;
  int row = 0;
  int width = 0;
  int height = 0;
  bool operator==(const CellRect&) const = default;
};

// Each DAC entry as the terminal is told it, and black: reduced once a frame, not once a cell.
struct TermPalette {
  std::array<TermColor, 256> dac;
  TermColor black;
  TermColor grey;  // the note's background
};
TermPalette ReducePalette(const pc::Frame& frame, ColorDepth depth);

// A cell's height over its width where the terminal does not say: two half blocks a square.
inline constexpr double kUsualCellAspect = 2.0;

// Where mode 13h goes in a terminal of `columns` x `rows` whose cells are `cellAspect` times as
// high as wide: 4:3 as closely as whole cells allow, centred.
CellRect FitGraphics(int columns, int rows, double cellAspect = kUsualCellAspect);

// Where a text screen goes: one cell per cell, centred. In a terminal too small for it, what
// fits from row `firstRow` of the screen (the cursor's row, where the screens' prompts are,
// always among them) and a note in the terminal's last row.
struct TextFit {
  CellRect place;
  int firstRow = 0;
  bool cut = false;
  bool operator==(const TextFit&) const = default;
};
TextFit FitText(const pc::Frame& frame, int columns, int rows);
// What the note of a cut text screen says: "80x25 needs 25 rows: enlarge the terminal".
std::string CutNote(const pc::Frame& frame, int columns, int rows);

// Blanks the cells of `rect` in `background`.
void FillCells(TermScreen& screen, const CellRect& rect, TermColor background);

// The whole terminal of `columns` x `rows` but mode 13h's picture: the border colour all round,
// the text cells, black for the graphics modes not emulated. Mode 13h's place is left to a
// blitter.
void ComposeCells(const pc::Frame& frame, BlinkPhase blink, const TermPalette& colors, int columns,
                  int rows, TermScreen& screen, double cellAspect = kUsualCellAspect);

// The whole terminal of `columns` x `rows` for this frame, in cells: mode 13h in upper half
// blocks (see ComposeFrame in blitters.h for the terminal's own choice).
void ComposeScreen(const pc::Frame& frame, BlinkPhase blink, ColorDepth depth, int columns,
                   int rows, TermScreen& screen, double cellAspect = kUsualCellAspect);

}  // namespace zentrova::hosts
