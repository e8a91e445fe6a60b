#pragma once
// Layout of mirror cells, courtyards and shapes, and the setters that guard every size.

#include <cstdint>

#include "state/state.h"

namespace zentrova {

void ComputeMirrorCells(State& s);
void ComputeShapeGeometry(State& s);
void PlaceSquares(State& s);

void SetMirrorsX(State& s, int v);
void SetMirrorsY(State& s, int v);
void SetYardLeft(State& s, int v);
void SetYardTop(State& s, int v);
void SetYardWidth(State& s, int v);
void SetYardHeight(State& s, int v);
bool SetWidth(State& s, int v);
bool SetHeight(State& s, int v);
bool LayoutExceedsLimits(const State& s);
// One square of LayoutExceedsLimits.
bool SquareExceedsLimits(const State& s, const Square& q);
// The square's sizes pass its setters' rules: it lies in its courtyard and, counted once, in the
// plot capacity.
bool SquareFits(const State& s, const Square& q);

// Settings that reached the scene unchecked (options, the configuration file, a scene slot, a
// mode switch, a mirror change) are corrected here, after ComputeMirrorCells: a square count
// outside 1..maxSquares, the placements applied again so that no courtyard reaches past its
// mirror cell (one outside the cell is dropped), the one size of a square that breaks its
// courtyard or the capacity (the others and the kind are kept), and mirror counts back to 1
// where the limits are still exceeded.
void EnsureLayoutFits(State& s);

}  // namespace zentrova
