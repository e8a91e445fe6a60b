#pragma once
// The colour-set numbering: a cell's colour names the exact set of squares over it. The mixing
// tables are built from it.

#include <cstdint>

#include "state/state.h"

namespace zentrova {

// The colour of the empty set in mode 13h (the background).
inline constexpr uint8_t kGraphicsBackground = 128;

// Colour index of a set of squares (bit k-1 for square k). Mode 13h: 1..127 for the non-empty
// sets of squares 1..7 (by size, then lexicographically), 128 for the empty set. Text: 1..15 for
// the sets of squares 1..4, 0 for the empty set.
uint8_t GraphicsColorOfSet(unsigned members);
uint8_t TextColorOfSet(unsigned members);
// The set a colour stands for; colours without a set (background, snow, margin, out of range)
// give the empty set.
unsigned GraphicsSetOfColor(uint8_t color);
unsigned TextSetOfColor(uint8_t color);

// Fills all four tables from the mixing rule (the text tables in their normal, non-winter form).
void BuildMixingTables(MixingTables& mix);

}  // namespace zentrova
