#pragma once
// The colours a run starts with, and the working palette's way to and from the adapter's DAC.

#include "state/state.h"

namespace zentrova {

// Entries 0..129 of the initial palette (mode-13h layout), the rest black.
Palette InitialPalette();

// The working palette into the DAC, and the DAC back into the working palette.
void UploadPalette(State& s);
void ReadBackPalette(State& s);

}  // namespace zentrova
