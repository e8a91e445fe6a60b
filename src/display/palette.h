#pragma once
// The palette model: the working Palette in its two layouts, the adapter's colours around a run.

#include "state/colors.h"
#include "state/state.h"

namespace zentrova {

void BlackOut(State& s);
void FadeOut(State& s);
void SaveDac(State& s);
void RestoreDac(State& s);
void SaveAttributePalette(State& s);
void RestoreAttributePalette(State& s);
void ApplyAttributePalette(State& s);
void RandomizeColors(State& s);
void DefaultColors(State& s);
void TextToGraphicsColors(State& s);
void GraphicsToTextColors(State& s);
void ConvertColorSets(State& s);
void SetWinterTables(State& s);
void SetSnowMode(State& s);

}  // namespace zentrova
