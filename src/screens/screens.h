#pragma once
// The information screens: help (F1), settings (F4) and intro (F9 and every 300 seconds), and the
// prompts they end with.

#include "scene/state.h"

namespace zentrova {

void ShowIntroScreen(State& s);
// Prints "...press Enter or Esc..." and waits for one of the two.
void PromptEnterOrEsc(State& s);
// Prints "...press Enter...", waits for any key, clears the screen.
void PromptEnter(State& s);

}  // namespace zentrova
