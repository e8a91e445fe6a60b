#pragma once
// The information screens: help (F1), settings (F4) and intro (F9 and every 300 seconds).

#include "scene/state.h"

namespace zentrova {

void ShowIntroScreen(State& s);
void ShowHelpScreen(State& s);
void ShowSettingsScreen(State& s);

}  // namespace zentrova
