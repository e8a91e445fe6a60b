/*
 * Turns a PC frame into a grid of terminal cells. ComposeCells sizes the grid and fills it with
 * the border colour, then either places the text cells where FitText puts them, with a note in the
 * last row if they are cut, or blanks the FitGraphics rectangle in black; in mode 13h it leaves
 * just the border colour. Colours come from a palette that ReducePalette has already brought to
 * the terminal's depth, so colouring a cell is a lookup.
 */
#include "hosts/terminal/screen.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pc/cp437.h"
#include "pc/pc.h"

namespace zentrova::hosts {

namespace {

TermCell Blank(TermColor background) {
  return {U' ', kAnyColor, background, false};
}

// Relies on `text` coming from FitText for this same frame and grid: its rectangle then lies
// inside the grid, and the cells are stored without a bounds check.
void ComposeText(const pc::Frame& frame, BlinkPhase blink, const TermPalette& palette,
                 const TextFit& text, TermScreen& screen) {
  const CellRect& fit = text.place;
  const std::array<TermColor, 256>& colors = palette.dac;
  const int frameColumns = std::clamp(frame.width, 1, 80);
  const bool showCursor = frame.cursorVisible && blink.cursorOn;
  const size_t maxCells = frame.text.size() / 2;
  for (int row = 0; row < fit.height; ++row) {
    const int frameRow = text.firstRow + row;
    for (int column = 0; column < fit.width; ++column) {
      const size_t cell = static_cast<size_t>(frameRow) * frameColumns + column;
      // The frame may hold fewer cells than its width and height claim; the places left over keep
      // the border colour.
      if (cell >= maxCells) return;
      const uint8_t character = frame.text[2 * cell];
      const uint8_t attribute = frame.text[2 * cell + 1];
      // With blinking on, bit 7 is the blink flag and three bits are left for the background:
      // attribute 0x9F has background 1 and blinks. With blinking off the same attribute has
      // background 9.
      const int backgroundIndex = (attribute >> 4) & (frame.blink ? 0x07 : 0x0F);
      const bool hidden = frame.blink && (attribute & 0x80) && !blink.charactersOn;
      const TermColor background = colors[frame.attributes[backgroundIndex]];
      const TermColor foreground = colors[frame.attributes[attribute & 0x0F]];
      const bool cursor = showCursor && column == frame.cursorColumn && frameRow == frame.cursorRow;
      TermCell out;
      if (character == 0xDB && !hidden) {
        // A full block is a space on its colour: no gap between glyphs can show.
        out = Blank(foreground);
      } else if (hidden || foreground == background || character == 0x00 || character == 0x20 ||
                 character == 0xFF) {
        out = Blank(background);
      } else {
        out = {pc::kCp437[character], foreground, background, false};
      }
      if (cursor) {
        // A blank cell carries kAnyColor, but the underline is ink and needs the cell's real
        // foreground.
        out.foreground = foreground;
        out.underline = true;
      }
      screen.cells[(fit.row + row) * screen.width + fit.column + column] = out;
    }
  }
}

// The whole of `row`: `note` in black on grey, cut at the right margin.
void WriteNote(const std::string& note, const TermPalette& colors, int row, TermScreen& screen) {
  // Each byte becomes one glyph, which holds for the plain ASCII that CutNote builds.
  TermCell* out = screen.cells.data() + row * screen.width;
  for (int column = 0; column < screen.width; ++column) {
    const size_t at = static_cast<size_t>(column);
    out[column] = at < note.size()
                      ? TermCell{static_cast<char32_t>(note[at]), colors.black, colors.grey, false}
                      : Blank(colors.grey);
  }
}

}  // namespace

TermPalette ReducePalette(const pc::Frame& frame, ColorDepth depth) {
  TermPalette palette;
  for (int i = 0; i < 256; ++i) palette.dac[i] = ReduceColor(DacColor(frame, i) & 0xFFFFFF, depth);
  palette.black = ReduceColor(0, depth);
  palette.grey = ReduceColor(0xAAAAAA, depth);
  return palette;
}

CellRect FitGraphics(int columns, int rows, double cellAspect) {
  if (columns <= 0 || rows <= 0) return {};
  // width : cellAspect * height = 4 : 3, in pixels of the terminal.
  int height = rows;
  // The full height is tried first. 80 x 25 cells of aspect 2 give 4 * 25 * 2 / 3, rounded to 67
  // columns, which fit. In 40 x 25 the width is cut to 40 instead and the height becomes 3 * 40 /
  // 8 = 15, starting at row 5.
  int width = static_cast<int>(std::lround(4.0 * height * cellAspect / 3.0));
  if (width > columns) {
    width = columns;
    height = std::clamp(static_cast<int>(std::lround(3.0 * width / (4.0 * cellAspect))), 1, rows);
  }
  width = std::max(width, 1);
  return {(columns - width) / 2, (rows - height) / 2, width, height};
}

TextFit FitText(const pc::Frame& frame, int columns, int rows) {
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  const int frameColumns = std::clamp(frame.width, 1, 80);
  const int frameRows = std::clamp(frame.height, 1, 50);
  TextFit fit;
  fit.cut = frameColumns > columns || frameRows > rows;
  const int width = std::min(frameColumns, columns);
  // The note takes the last row.
  const int height = std::min(frameRows, fit.cut ? std::max(rows - 1, 0) : rows);
  // Scrolls just far enough to make the cursor's row the last one shown, and not past the frame's
  // end. An 80x25 screen in an 80x20 terminal shows 19 rows: with the cursor in row 20 they start
  // at row 2, with it in row 24 at row 6.
  if (height > 0 && frame.cursorRow >= height)
    fit.firstRow = std::min(frame.cursorRow - height + 1, frameRows - height);
  fit.place = {(columns - width) / 2, (rows - (fit.cut ? 1 : 0) - height) / 2, width, height};
  return fit;
}

// Names just the sides that fall short: 80x25 in a 60x20 terminal gives "80x25 needs 80 columns
// and 25 rows: enlarge the terminal". Expects a terminal that FitText found too small, or nothing
// would follow "needs".
std::string CutNote(const pc::Frame& frame, int columns, int rows) {
  const int frameColumns = std::clamp(frame.width, 1, 80);
  const int frameRows = std::clamp(frame.height, 1, 50);
  std::string note = std::to_string(frameColumns) + "x" + std::to_string(frameRows) + " needs ";
  if (frameColumns > columns) note += std::to_string(frameColumns) + " columns";
  if (frameColumns > columns && frameRows > rows) note += " and ";
  if (frameRows > rows) note += std::to_string(frameRows) + " rows";
  return note + ": enlarge the terminal";
}

// The rectangle is clipped to the grid: one hanging over an edge fills its inner part, an empty
// one nothing.
void FillCells(TermScreen& screen, const CellRect& rect, TermColor background) {
  for (int row = std::max(rect.row, 0); row < std::min(rect.row + rect.height, screen.height);
       ++row) {
    for (int column = std::max(rect.column, 0);
         column < std::min(rect.column + rect.width, screen.width); ++column) {
      screen.cells[row * screen.width + column] = Blank(background);
    }
  }
}

void ComposeCells(const pc::Frame& frame, BlinkPhase blink, const TermPalette& colors, int columns,
                  int rows, TermScreen& screen, double cellAspect) {
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  screen.width = columns;
  screen.height = rows;
  screen.cells.assign(static_cast<size_t>(columns) * rows, Blank(colors.dac[frame.BorderEntry()]));
  if (!frame.graphics) {
    const TextFit fit = FitText(frame, columns, rows);
    ComposeText(frame, blink, colors, fit, screen);
    if (fit.cut && rows > 0) WriteNote(CutNote(frame, columns, rows), colors, rows - 1, screen);
  } else if (frame.mode != 0x13) {
    // GAP: the other graphics modes are not emulated: black, as on the window.
    FillCells(screen, FitGraphics(columns, rows, cellAspect), colors.black);
  }
}

}  // namespace zentrova::hosts
