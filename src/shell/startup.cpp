#include "shell/startup.h"

#include <cstring>
#include <string>
#include <vector>

#include "display/color_slots.h"
#include "display/modes.h"
#include "display/palette.h"
#include "keys/keys.h"
#include "pc/fonts.h"
#include "render/plot_queue.h"
#include "render/shapes.h"
#include "scene/layout.h"
#include "screens/screens.h"
#include "settings/config.h"
#include "shell/main_loop.h"
#include "shell/options.h"

namespace zentrova {

namespace {

// The program's own glyphs in the 8x16 table: the capital initial (rows 1..10) and three
// lower-case letters of the name (rows 4..10); every other row of the four is empty.
void WriteOwnGlyphs(State& s) {
  // The whole stock table is copied first, so characters without a glyph of their own keep the
  // usual shape.
  std::memcpy(s.userFont.data(), pc::kFont8x16, s.userFont.size());
  struct OwnGlyph {
    uint8_t character;
    int firstRow;
    uint8_t rows[10];
  };
  static constexpr OwnGlyph kGlyphs[] = {
      {'Z', 1, {0xFE, 0xFE, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0xC2, 0xFE, 0xFE}},
      {'e', 4, {0x7C, 0xC6, 0xC6, 0xFE, 0xC0, 0xC6, 0x7C}},
      {'n', 4, {0xDC, 0xE6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6}},
      {'t', 4, {0x30, 0xFC, 0x30, 0x30, 0x30, 0x36, 0x1C}},
  };
  for (const OwnGlyph& g : kGlyphs) {
    // A glyph takes 16 bytes, one a row: 'Z' has code 90 and starts at byte 1440.
    uint8_t* glyph = s.userFont.data() + g.character * 16;
    std::memset(glyph, 0, 16);
    // The glyphs all end at row 10: a first row of 1 gives 10 rows, a first row of 4 gives 7.
    const int rowCount = 11 - g.firstRow;
    for (int r = 0; r < rowCount; ++r) glyph[g.firstRow + r] = g.rows[r];
  }
}

// Must run before ParseOptions, or the defaults would overwrite what the arguments have set.
void SetSceneDefaults(Scene& sc) {
  sc.videoMode = 0x13;
  sc.modeLetter = 'G';
  sc.mirrorsX = 1;
  sc.mirrorsY = 1;
  sc.saveConfigOnExit = 'Y';
  sc.stepDelay = 5;
  sc.delayLimit = 10000;
  sc.delayStep = 1;
  sc.moveMode = '1';
  sc.waitRetrace = 0;
  sc.winter = '0';
  sc.visibleSquares = 7;
  sc.maxSquares = 7;
  sc.plotCapacity = 10000;
  sc.colorPreview = '0';
  sc.loadConfigOnStart = 'Y';
  sc.backdrop = 1;
}

}  // namespace

int StartUp(State& s, const RunConfig& run) {
  s.run = run;
  std::vector<const char*> argv;
  for (const std::string& arg : s.run.args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  pc::Pc& pc = s.pc;
  Scene& sc = s.scene;
  if (!pc.IsVga()) {
    pc.SetConsoleEcho(true);
    pc.Print(std::string("\n\n...") + kProgramName + ": VGA is required...\n\n");
    return 0;
  }
  bool displaySaved = false;
  try {
    pc.HideCursor();
    pc.SetFastTypematic();
    pc.SeedRandom(pc.Now());
    SelectSquare(s, 0);
    s.keyHandler = DispatchKey;
    s.settingsHandler = ShowSettingsScreen;
    SetSceneDefaults(sc);
    WriteOwnGlyphs(s);
    pc.SetConsoleEcho(true);  // the option help is a console message
    if (const auto status = ParseOptions(s, static_cast<int>(s.run.args.size()), argv.data()))
      return *status;
    pc.SetConsoleEcho(false);
    sc.startupRandomColors = 0;
    if (sc.loadConfigOnStart == 'Y') LoadConfiguration(s);

    pc.EnableDefaultPaletteLoading();
    uint8_t videoState[64];
    pc.GetVideoState(videoState);
    sc.startupVideoMode = videoState[4];
    SaveDac(s);
    SaveAttributePalette(s);
    sc.startupVideoMode = static_cast<int16_t>(pc.GetVideoMode());
    displaySaved = true;

    SetUpDisplay(s);
    ClearScreen(s);
    if (s.TextMode()) {
      ApplyModeLimits(s);
      SetWinterTables(s);
      ApplyAttributePalette(s);
    }

    SetMirrorsX(s, sc.mirrorsX);
    SetMirrorsY(s, sc.mirrorsY);
    ComputeMirrorCells(s);
    for (int i = 0; i < kSquareCount; ++i) {
      SelectSquare(s, i);
      Square& q = s.square();
      SetYardLeft(s, q.yardLeft);
      SetYardTop(s, q.yardTop);
      SetYardWidth(s, q.yardWidth);
      SetYardHeight(s, q.yardHeight);
      SetWidth(s, q.width);
      SetHeight(s, q.height);
    }
    // Values the setters refused are still in force: keep them off the screen.
    EnsureLayoutFits(s);
    ComputeShapeGeometry(s);
    PlaceSquares(s);
    DrawAllSquares(s);
    if (!LoadColorSlot(s, true)) DefaultColors(s);
    pc.Sleep(kFirstScenePauseMs);
    sc.lastIntroTime = pc.Now() - (kIntroIntervalSeconds - kFirstIntroSeconds);
    MainLoop(s);
  } catch (const pc::RunEnded&) {
    // Ended from outside: as Esc at the top level, or as the help when nothing was changed yet.
    if (!displaySaved) {
      pc.SetEnding(true);
      pc.NormalCursor();
      return 0;
    }
  }
  Shutdown(s);
  return 0;
}

void SaveSettingsOnExit(State& s) {
  if (s.scene.saveConfigOnExit == 'Y') SaveConfiguration(s);
}

void Shutdown(State& s) {
  pc::Pc& pc = s.pc;
  pc.SetEnding(true);
  SaveSettingsOnExit(s);
  BlackOut(s);
  if (pc.GetVideoMode() != s.scene.startupVideoMode) pc.SetVideoMode(s.scene.startupVideoMode);
  pc.HideCursor();
  BlackOut(s);
  pc.ClearConsole();
  RestoreAttributePalette(s);
  RestoreDac(s);
  FlushKeys(s);
  pc.NormalCursor();
  pc.SetConsoleEcho(true);
  pc.Print(std::string("\n") + kProgramName + " " + kVersion +
           " \x0E\x01\x01\x0E - normal shutdown\n");
}

}  // namespace zentrova
