#pragma once
// The screen surface and the plot queue: every drawing path ends here.

#include <cstdint>

#include "state/state.h"

namespace zentrova {

inline constexpr uint8_t kFullBlock = 219;

// Offset in cells of screen cell (x, y), both counted from 1.
inline uint16_t CellOffset(const State& s, int x, int y) {
  return static_cast<uint16_t>((y - 1) * s.scene.screenWidth + (x - 1));
}

// Waits for the retrace (always in text modes, on request in mode 13h) and writes the batch.
void FlushPlotQueue(State& s);
// The same for a queue whose every entry the caller placed on the surface in force: skips the
// per-entry check that keeps stray offsets inside the frame buffer.
void FlushPlotQueueOnSurface(State& s);

// Cells of the surface in force: 64000 in mode 13h, screenWidth x screenHeight in a text mode
// (never more than the text frame buffer holds).
inline int SurfaceCells(const State& s) {
  if (!s.TextMode()) return 64000;
  const int cells = s.scene.screenWidth * s.scene.screenHeight;
  return cells < 0 ? 0 : (cells > 16384 ? 16384 : cells);
}

// Entries the queue may hold: plotCapacity, within the arrays' size.
inline int QueueLimit(const State& s) {
  const int capacity = s.scene.plotCapacity;
  return capacity < 1 ? 1 : (capacity > kPlotQueueSize ? kPlotQueueSize : capacity);
}

// Appends one write; flushes early when the queue is full, so it never passes plotCapacity.
// An offset off the surface is dropped.
inline void QueuePlot(State& s, uint16_t offset, uint8_t colour) {
  if (offset >= SurfaceCells(s)) return;
  if (s.scene.plotCount >= QueueLimit(s)) FlushPlotQueue(s);
  const int i = s.scene.plotCount;
  s.queue.addresses[i] = offset;
  s.queue.values[i] = s.TextMode() ? static_cast<uint16_t>(colour << 8 | kFullBlock) : colour;
  s.scene.plotCount = static_cast<int16_t>(i + 1);
}
// Fills the surface with the background, or the snow in winter.
void ClearScreen(State& s);

// The colour stored in a cell: the pixel byte, or the attribute byte of a text cell.
uint8_t ReadCell(const State& s, uint16_t offset);
// Writes a cell directly, bypassing the queue (full block with the colour as attribute in text).
void WriteCell(State& s, uint16_t offset, uint8_t colour);

}  // namespace zentrova
