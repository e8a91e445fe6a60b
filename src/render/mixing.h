#pragma once
// Mirrored plotting and colour mixing: a cell's colour names the exact set of squares over it.

#include <cstdint>

#include "scene/state.h"

namespace zentrova {

// Colour index of a set of squares (bit k-1 for square k). Mode 13h: 1..127 for the non-empty
// sets of squares 1..7 (by size, then lexicographically), 128 for the empty set. Text: 1..15 for
// the sets of squares 1..4, 0 for the empty set.
uint8_t GraphicsColorOfSet(unsigned members);
uint8_t TextColorOfSet(unsigned members);
// The set a colour stands for; colours without a set (background, snow, margin, out of range)
// give the empty set.
unsigned GraphicsSetOfColor(uint8_t colour);
unsigned TextSetOfColor(uint8_t colour);

// Fills all four tables from the mixing rule (the text tables in their normal, non-winter form).
void BuildMixingTables(MixingTables& mix);

// The current square now covers (or no longer covers) courtyard cell (x, y).
void PlotCover(State& s, int x, int y);
void PlotUncover(State& s, int x, int y);
// Queues the colour at the courtyard cell (x, y) shifted by the origin and at every mirror copy.
void PlotMirrored(State& s, int x, int y, int originX, int originY, uint8_t colour);

}  // namespace zentrova
