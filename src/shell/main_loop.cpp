#include "shell/main_loop.h"

#include "display/color_edit.h"
#include "display/color_slots.h"
#include "display/modes.h"
#include "display/palette.h"
#include "keys/keys.h"
#include "render/editor.h"
#include "render/plot_queue.h"
#include "render/shapes.h"
#include "scene/layout.h"
#include "scene/motion.h"
#include "screens/screens.h"
#include "settings/commands.h"
#include "settings/scene_slots.h"
#include "shell/startup.h"

namespace zentrova {

void MainLoop(State& s) {
  Scene& sc = s.scene;
  pc::Pc& pc = s.pc;
  sc.running = 1;
  while (sc.running == 1) {
    FlushKeys(s);
    while (!pc.KeyPressed()) {
      for (int i = 0; i < sc.visibleSquares; ++i) {
        SelectSquare(s, i);
        bool done = s.square().frozen != 0;
        while (!pc.KeyPressed() && !done) {
          StepSquare(s);
          RedrawStep(s);
          ++s.stepCount;
          done = CheckArrival(s);
          if (sc.moveMode != '1' && sc.stepDelay != 0) pc.Sleep(sc.stepDelay);
        }
      }
      if (sc.moveMode == '1' && sc.stepDelay != 0) pc.Sleep(sc.stepDelay);
      if (static_cast<uint32_t>(pc.Now() - sc.lastIntroTime) > kIntroIntervalSeconds) {
        ShowIntroScreen(s);
        sc.lastIntroTime = pc.Now();
      }
    }
    s.keyHandler(s);
  }
}

namespace {

void DispatchExtendedKey(State& s, int scanCode) {
  Scene& sc = s.scene;
  switch (scanCode) {
    case scan::kAltA:
      AdjustCourtyardMeasures(s);
      break;
    case scan::kAltC:
      ToggleChess(s);
      break;
    case scan::kAltD:
      SetMoveMode(s);
      break;
    case scan::kAltE:
      AdjustCourtyardPlacements(s);
      break;
    case scan::kAltF:
      ColorSlotCommand(s, SaveSceneSlot, RestoreSceneSlot);
      break;
    case scan::kAltJ:
      SwapKinds(s);
      break;
    case scan::kAltL:
      sc.backdrop = static_cast<uint8_t>(1 - sc.backdrop);
      PlaceSquares(s);
      ClearScreen(s);
      DrawAllSquares(s);
      break;
    case scan::kAltN:
      SetSquareCount(s);
      break;
    case scan::kAltO:
      EditColors(s);
      break;
    case scan::kAltP:
      SetSnowMode(s);
      break;
    case scan::kAltR:
      AdjustMeasures(s);
      break;
    case scan::kAltS:
      sc.waitRetrace ^= 1;
      break;
    case scan::kAltV:
      ToggleFrozen(s);
      break;
    case scan::kAltX:
      RandomizeColors(s);
      UploadPalette(s);
      break;
    case scan::kAltZ:
      AdjustMirrors(s);
      break;
    case scan::kF1:
      ShowHelpScreen(s);
      break;
    case scan::kF3:
      // With backdrop 0 the key does nothing: neither editor opens and the squares are not placed
      // again.
      if (sc.backdrop == 0) break;
      if (sc.videoMode == 0x13) {
        EditGraphicsPicture(s);
      } else {
        EditTextPicture(s);
      }
      PlaceSquares(s);
      DrawAllSquares(s);
      break;
    case scan::kF4:
      // The pointer starts out null, so the key has no effect until StartUp has set it.
      if (s.settingsHandler) s.settingsHandler(s);
      break;
    case scan::kF9:
      ShowIntroScreen(s);  // leaves lastIntroTime alone: the timed showing keeps its turn
      break;
    default:
      break;
  }
}

}  // namespace

void DispatchKey(State& s) {
  Scene& sc = s.scene;
  const int key = UpperKey(s.pc.ReadKey());
  sc.lastKey = static_cast<int16_t>(key);
  switch (key) {
    case 27:
      sc.running = 0;
      break;
    case '+':
    case '-':
      AdjustDelay(s);
      break;
    case 'G':
    case 'S':
    case 'D':
    case 'Q':
    case 'U':
      SwitchDisplayMode(s, static_cast<char>(key));
      break;
    case ' ':
      s.pc.ReadKey();  // any key resumes; an extended key's scan code waits for the next flush
      break;
    case 0: {
      // Scan codes overlap the characters (45 is both '-' and kAltX), which is why they have a
      // switch of their own.
      const int scanCode = s.pc.ReadKey();
      sc.lastKey = static_cast<int16_t>(scanCode);
      DispatchExtendedKey(s, scanCode);
      break;
    }
    default:
      break;
  }
}

}  // namespace zentrova
