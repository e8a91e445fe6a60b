#pragma once
// Backdrop pictures in the KGF format ("zent16.kgf", "zent256.kgf" in the current directory).

#include "state/state.h"

namespace zentrova {

void DrawBackdrop(State& s);
void LoadTextPicture(State& s);
void LoadGraphicsPicture(State& s);
void SaveTextPicture(State& s);
void SaveGraphicsPicture(State& s);

}  // namespace zentrova
