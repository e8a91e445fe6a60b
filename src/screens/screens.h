#pragma once
// The information screens: help (F1), settings (F4) and intro (F9 and every 300 seconds), the
// prompts they end with, and the timed wait of the intro.

#include <cstdint>

#include "state/state.h"

namespace zentrova {

// Each screen fades the picture out, shows its text in mode 3, waits for keys and rebuilds the
// display mode in force with the squares placed afresh.
void ShowSettingsScreen(State& s);
void ShowHelpScreen(State& s);
void ShowIntroScreen(State& s);
// The two help pages, in the text mode already set; ends in light grey on black.
void ShowHelpPages(State& s);

// Where the intro text goes next: row and column from 0, and the attribute of its cells.
struct IntroCursor {
  int row = 0;
  int column = 0;
  uint8_t attribute = 0;
};
void DrawIntroText(State& s);
// Writes one character at the intro cursor through the BIOS and moves the cursor one column on.
void PutCell(State& s, IntroCursor& cursor, uint8_t character);

// Discards waiting keys, then waits for a key until the clock has advanced by more than
// `seconds` whole seconds. True when a key came; it is left waiting, unread.
bool WaitForKeyTimed(State& s, int seconds);
// Prints "...press Enter or Esc..." and waits for one of the two.
void PromptEnterOrEsc(State& s);
// Prints "...press Enter...", waits for any key, clears the screen.
void PromptEnter(State& s);

}  // namespace zentrova
