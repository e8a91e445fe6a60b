#include "hosts/terminal/screen.h"

#include <algorithm>
#include <array>

#include "pc/cp437.h"
#include "pc/pc.h"

namespace zentrova::hosts {

namespace {

TermCell Blank(TermColor background) {
  return {U' ', kAnyColor, background, false};
}

void ComposeText(const pc::Frame& frame, BlinkPhase blink, const TermPalette& palette,
                 const CellRect& fit, TermScreen& screen) {
  const std::array<TermColor, 256>& colors = palette.dac;
  const int frameColumns = std::clamp(frame.width, 1, 80);
  const bool showCursor = frame.cursorVisible && blink.cursorOn;
  const size_t maxCells = frame.text.size() / 2;
  for (int row = 0; row < fit.height; ++row) {
    for (int column = 0; column < fit.width; ++column) {
      const size_t cell = static_cast<size_t>(row) * frameColumns + column;
      if (cell >= maxCells) return;
      const uint8_t character = frame.text[2 * cell];
      const uint8_t attribute = frame.text[2 * cell + 1];
      const int backgroundIndex = (attribute >> 4) & (frame.blink ? 0x07 : 0x0F);
      const bool hidden = frame.blink && (attribute & 0x80) && !blink.charactersOn;
      const TermColor background = colors[frame.attributes[backgroundIndex]];
      const TermColor foreground = colors[frame.attributes[attribute & 0x0F]];
      const bool cursor = showCursor && column == frame.cursorColumn && row == frame.cursorRow;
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
        out.foreground = foreground;
        out.underline = true;
      }
      screen.cells[(fit.row + row) * screen.width + fit.column + column] = out;
    }
  }
}

}  // namespace

TermPalette ReducePalette(const pc::Frame& frame, ColorDepth depth) {
  TermPalette palette;
  for (int i = 0; i < 256; ++i) palette.dac[i] = ReduceColor(DacColor(frame, i) & 0xFFFFFF, depth);
  palette.black = ReduceColor(0, depth);
  return palette;
}

CellRect FitGraphics(int columns, int rows) {
  if (columns <= 0 || rows <= 0) return {};
  // width : 2 * height = 4 : 3, in half cells.
  int height = rows;
  int width = (8 * height + 1) / 3;
  if (width > columns) {
    width = columns;
    height = std::max(1, (3 * width + 4) / 8);
  }
  return {(columns - width) / 2, (rows - height) / 2, width, height};
}

CellRect FitText(const pc::Frame& frame, int columns, int rows) {
  const int width = std::min(std::clamp(frame.width, 1, 80), std::max(columns, 0));
  const int height = std::min(std::clamp(frame.height, 1, 50), std::max(rows, 0));
  return {(columns - width) / 2, (rows - height) / 2, width, height};
}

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
                  int rows, TermScreen& screen) {
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  screen.width = columns;
  screen.height = rows;
  screen.cells.assign(static_cast<size_t>(columns) * rows, Blank(colors.dac[frame.BorderEntry()]));
  if (!frame.graphics) {
    ComposeText(frame, blink, colors, FitText(frame, columns, rows), screen);
  } else if (frame.mode != 0x13) {
    // GAP: the other graphics modes are not emulated: black, as on the window.
    FillCells(screen, FitGraphics(columns, rows), colors.black);
  }
}

}  // namespace zentrova::hosts
