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

// Called after the setters and ComputeMirrorCells: puts mirror counts that break the limits back
// to 1, gives a square whose sizes or placement no longer fit the table's default shape, and
// applies the placements again, so that no courtyard reaches past its mirror cell.
void EnsureLayoutFits(State& s);

}  // namespace zentrova
