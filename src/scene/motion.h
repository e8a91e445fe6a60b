#pragma once
// Motion: legs from anchor to a random destination, one cell a step.

#include "state/state.h"

namespace zentrova {

// random * factor / 32768, formed exactly and truncated; never below 0 (a factor below 1 gives 0).
int ScaleRandom(int random, int factor);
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
