#include "screens/screens.h"

#include "shell/keys.h"

namespace zentrova {

void ShowIntroScreen(State& /*s*/) {
  // The intro screen is not built yet; the timer that calls it already runs.
}

void PromptEnterOrEsc(State& s) {
  s.pc.Print("...press Enter or Esc...");
  int key = 0;
  do {
    FlushKeys(s);
    key = s.pc.ReadKey();
    if (key == 0) s.pc.ReadKey();
  } while (key != 13 && key != 27);
  s.pc.Print("\n");
}

void PromptEnter(State& s) {
  s.pc.Print("\n...press Enter...");
  FlushKeys(s);
  if (s.pc.ReadKey() == 0) s.pc.ReadKey();
  s.pc.ClearConsole();
}

}  // namespace zentrova
