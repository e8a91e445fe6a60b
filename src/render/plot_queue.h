#pragma once
// The screen surface and the plot queue: every drawing path ends here.

#include <cstdint>

#include "scene/state.h"

namespace zentrova {

inline constexpr uint8_t kFullBlock = 219;

// Offset in cells of screen cell (x, y), both counted from 1.
inline uint16_t CellOffset(const State& s, int x, int y) {
  return static_cast<uint16_t>((y - 1) * s.scene.screenWidth + (x - 1));
}

// Appends one write; flushes early when the queue is full, so it never passes plotCapacity.
void QueuePlot(State& s, uint16_t offset, uint8_t colour);
// Waits for the retrace (always in text modes, on request in mode 13h) and writes the batch.
void FlushPlotQueue(State& s);
// Fills the surface with the background, or the snow in winter.
void ClearScreen(State& s);

// The colour stored in a cell: the pixel byte, or the attribute byte of a text cell.
uint8_t ReadCell(const State& s, uint16_t offset);
// Writes a cell directly, bypassing the queue (full block with the colour as attribute in text).
void WriteCell(State& s, uint16_t offset, uint8_t colour);

}  // namespace zentrova
