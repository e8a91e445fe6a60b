#pragma once
// Motion: legs from anchor to a random destination, one cell a step.

#include "scene/state.h"

namespace zentrova {

int RandomCoordinate(State& s, int limit, int size);
int RandomDiamondX(State& s, int limit, int width, int slant, int slantPos);
int RandomDiamondY(State& s, int limit, int width, int slant);
void ChooseDestination(State& s);
void StepSquare(State& s);
void MoveDown(State& s);
void MoveUp(State& s);
void MoveLeft(State& s);
void MoveRight(State& s);
bool CheckArrival(State& s);

}  // namespace zentrova
