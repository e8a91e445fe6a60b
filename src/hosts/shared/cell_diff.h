#pragma once
// The cells that changed between two pictures of the same grid, as runs along the rows: what a
// front-end that draws by cells (the terminal) sends, and what one that draws by rectangles
// gathers into damage.

#include <cstddef>
#include <span>
#include <vector>

namespace zentrova::hosts {

// `length` changed cells from (`column`, `row`) to the right, within one row.
struct CellRun {
  int row = 0;
  int column = 0;
  int length = 0;
  bool operator==(const CellRun&) const = default;
};

// The runs of cells that differ between `before` and `after`, both `width` x `height` cells
// row after row, top to bottom and left to right. A run never crosses a row. Grids of the wrong
// size count as wholly changed (nothing of `before` can be trusted).
template <class Cell>
void DiffCells(std::span<const Cell> before, std::span<const Cell> after, int width, int height,
               std::vector<CellRun>& runs) {
  runs.clear();
  if (width <= 0 || height <= 0) return;
  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (after.size() < cells) return;
  const bool whole = before.size() < cells;
  for (int row = 0; row < height; ++row) {
    const size_t base = static_cast<size_t>(row) * static_cast<size_t>(width);
    if (whole) {
      runs.push_back({row, 0, width});
      continue;
    }
    int column = 0;
    while (column < width) {
      while (column < width && before[base + column] == after[base + column]) ++column;
      if (column == width) break;
      const int start = column;
      while (column < width && !(before[base + column] == after[base + column])) ++column;
      runs.push_back({row, start, column - start});
    }
  }
}

}  // namespace zentrova::hosts
