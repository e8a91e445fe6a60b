#pragma once
// The palette model: the working Palette in its two layouts, the adapter's colours around a run.

#include "scene/state.h"

namespace zentrova {

// Entries 0..129 of the initial palette (mode-13h layout), the rest black.
Palette InitialPalette();

void UploadPalette(State& s);
void ReadBackPalette(State& s);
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
