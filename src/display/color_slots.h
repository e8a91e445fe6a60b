#pragma once
// The colour slot file "c:\zentrova.vga" (in the data folder) and Alt+F.

#include "scene/state.h"

namespace zentrova {

inline constexpr int kColorSlotBytes = 2080;  // 130 lines of 16 bytes

void ColorSlotCommand(State& s);
void SaveColorSlot(State& s);
// startup: load slot colorSlot without asking; otherwise ask for the slot number first.
bool LoadColorSlot(State& s, bool startup);

}  // namespace zentrova
