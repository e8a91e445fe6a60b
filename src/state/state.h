#pragma once
// Everything the program keeps, in one object: the square table, the scene settings, the plot
// queue, the mixing tables, the palette and the saved adapter colours. There are no globals,
// so several programs can run side by side (each on its own Pc).

#include <array>
#include <cstdint>

#include "pc/pc.h"
#include "state/run_config.h"

namespace zentrova {

// One shape on the screen. Every field is a signed 16-bit integer, sizes and positions in cells
// (pixels in mode 13h, character cells in the text modes); character flags hold the
// character's code ('1'/'2' for kind, '0'/'1' for chess).
struct Square {
  int16_t kind = '2';
  int16_t chess = '0';
  int16_t frozen = 0;
  int16_t colorBase = 0;
  int16_t width = 61;
  int16_t height = 0;
  int16_t slant = 0;
  int16_t yardWidth = 0;
  int16_t yardHeight = 0;
  int16_t yardLeft = 0;
  int16_t yardTop = 0;
  int16_t originX = 0;
  int16_t originY = 0;
  int16_t cellWidth = 0;
  int16_t cellHeight = 0;
  int16_t stepX = 0;
  int16_t stepY = 0;
  int16_t anchorLeft = 0;
  int16_t anchorTop = 0;
  int16_t anchorRight = 0;
  int16_t anchorBottom = 0;
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
  int16_t prevLeft = 0;
  int16_t prevTop = 0;
  int16_t prevRight = 0;
  int16_t prevBottom = 0;
  int16_t targetX = 0;
  int16_t targetY = 0;
  int16_t movedDown = 0;
  int16_t movedUp = 0;
  int16_t movedLeft = 0;
  int16_t movedRight = 0;
  int16_t evenWidth = 0;
  int16_t widthParity = 0;
  int16_t halfWidth = 0;
  int16_t slantPos = 0;
  int16_t slantNeg = 0;
  int16_t reachRight = 0;
  int16_t reachLeft = 0;
  int16_t span = 0;
};

inline constexpr int kSquareCount = 7;
inline constexpr int16_t kGraphicsBlock = 130;  // colours 0..129 per square in mode 13h
inline constexpr int16_t kTextBlock = 16;       // colours 0..15 per square in the text modes

// The initial square table: constants present before any code runs.
std::array<Square, kSquareCount> InitialSquares();

// The global settings of display, mirrors, timing and movement. Defaults are set by StartUp.
struct Scene {
  int16_t mirrorsX = 1;
  int16_t mirrorsY = 1;
  int16_t mirrorsXEven = 2;
  int16_t mirrorsYEven = 2;
  int16_t screenWidth = 0;   // cells
  int16_t screenHeight = 0;  // cells
  uint8_t visibleSquares = 7;
  uint8_t maxSquares = 7;
  int16_t plotCapacity = 10000;  // queue entries
  int16_t plotCount = 0;
  int16_t stepDelay = 5;       // milliseconds
  int16_t delayLimit = 10000;  // milliseconds
  int16_t delayStep = 1;       // milliseconds
  int16_t moveMode = '1';
  char winter = '0';
  char modeLetter = 'G';
  int16_t videoMode = 0x13;
  int16_t previousVideoMode = 0;
  int16_t startupVideoMode = 3;
  uint8_t waitRetrace = 0;
  uint8_t backdrop = 1;
  char colorPreview = '0';
  uint8_t startupRandomColors = 0;
  int16_t colorSlot = 0;
  char saveConfigOnExit = 'Y';
  char loadConfigOnStart = 'Y';
  int16_t running = 0;
  uint32_t lastIntroTime = 0;  // calendar seconds (Pc::Now)
  int16_t lastKey = 0;
};

// Pending cell writes, flushed in one burst right after the retrace wait.
inline constexpr int kPlotQueueSize = 10000;
struct PlotQueue {
  std::array<uint16_t, kPlotQueueSize> addresses{};
  // Mode 13h: one colour byte an entry. Text: 16-bit words colour * 256 + 219.
  std::array<uint16_t, kPlotQueueSize> values{};
};

// The colour mixing tables: one block per square, indexed by colorBase + old colour.
struct MixingTables {
  std::array<uint8_t, 4 * kTextBlock> textCover{};
  std::array<uint8_t, 4 * kTextBlock> textUncover{};
  std::array<uint8_t, kSquareCount * kGraphicsBlock> graphicsCover{};
  std::array<uint8_t, kSquareCount * kGraphicsBlock> graphicsUncover{};
};

// 256 entries of 6-bit red, green and blue.
using Palette = std::array<uint8_t, 768>;

struct State;
using Handler = void (*)(State&);

struct State {
  explicit State(pc::Pc& machine);

  pc::Pc& pc;
  std::array<Square, kSquareCount> squares = InitialSquares();
  int currentSquare = 0;
  Scene scene;
  PlotQueue queue;
  MixingTables mix;
  Palette palette{};
  std::array<uint8_t, 17> attributeTable{};
  std::array<uint8_t, 17> savedAttributeTable{};
  Palette savedDac{};
  Palette fadeBuffer{};
  std::array<uint8_t, 256 * 16> userFont{};  // the 8x16 glyphs handed to LoadUserGraphicsFont
  Handler keyHandler = nullptr;
  Handler settingsHandler = nullptr;
  // What this run was asked from outside the program (data folder, screensaver role); set by
  // StartUp, or by a test that calls the system's functions directly.
  RunConfig run;
  // How many one-cell steps the squares made in this run (for --stats).
  uint64_t stepCount = 0;

  Square& square() { return squares[currentSquare]; }
  const Square& square() const { return squares[currentSquare]; }
  bool TextMode() const { return scene.videoMode != 0x13; }
};

// Make square i (0..6) current.
inline void SelectSquare(State& s, int i) {
  s.currentSquare = i;
}

}  // namespace zentrova
