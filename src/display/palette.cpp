#include "display/palette.h"

#include <algorithm>

#include "render/mixing.h"
#include "render/plot_queue.h"
#include "render/shapes.h"
#include "scene/layout.h"
#include "shell/keys.h"

namespace zentrova {

namespace {

// Entries 0..129 of the mode-13h layout, red, green, blue.
constexpr uint8_t kInitialColors[130][3] = {
    {10, 40, 30}, {0, 0, 63},   {0, 63, 0},   {0, 63, 63},  {63, 0, 0},   {63, 0, 63},
    {63, 63, 0},  {63, 63, 63}, {0, 41, 51},  {0, 31, 63},  {31, 0, 31},  {63, 0, 31},
    {63, 63, 63}, {31, 31, 63}, {0, 53, 41},  {63, 63, 31}, {2, 57, 51},  {43, 13, 45},
    {5, 58, 14},  {16, 8, 35},  {21, 30, 11}, {8, 5, 41},   {34, 44, 3},  {56, 56, 11},
    {61, 17, 11}, {59, 0, 41},  {42, 55, 44}, {63, 31, 63}, {18, 26, 18}, {63, 22, 33},
    {48, 53, 48}, {35, 14, 43}, {56, 49, 57}, {36, 33, 43}, {23, 47, 18}, {24, 61, 2},
    {38, 42, 50}, {29, 42, 18}, {53, 63, 34}, {27, 36, 19}, {50, 46, 10}, {57, 24, 15},
    {57, 54, 31}, {3, 62, 22},  {33, 20, 2},  {5, 46, 3},   {21, 9, 13},  {16, 3, 7},
    {43, 51, 13}, {0, 60, 38},  {23, 55, 5},  {16, 26, 51}, {46, 17, 4},  {0, 44, 20},
    {40, 36, 2},  {20, 11, 54}, {45, 44, 45}, {0, 37, 17},  {30, 39, 35}, {16, 57, 46},
    {2, 57, 22},  {34, 41, 5},  {19, 62, 50}, {36, 56, 21}, {0, 33, 63},  {9, 6, 9},
    {58, 39, 41}, {23, 22, 50}, {2, 43, 22},  {40, 7, 63},  {27, 20, 53}, {31, 34, 53},
    {26, 38, 30}, {19, 9, 11},  {48, 62, 5},  {37, 7, 27},  {38, 57, 58}, {55, 2, 50},
    {13, 2, 24},  {38, 14, 46}, {14, 63, 9},  {18, 60, 43}, {9, 12, 24},  {53, 18, 2},
    {55, 20, 26}, {61, 0, 37},  {35, 10, 57}, {28, 6, 63},  {24, 20, 5},  {46, 61, 23},
    {61, 25, 47}, {58, 8, 39},  {29, 59, 48}, {61, 35, 31}, {60, 53, 37}, {24, 52, 15},
    {59, 38, 55}, {29, 55, 54}, {23, 13, 63}, {20, 35, 14}, {42, 26, 43}, {2, 39, 6},
    {17, 39, 1},  {53, 11, 24}, {63, 59, 23}, {49, 28, 55}, {16, 40, 51}, {48, 52, 58},
    {57, 17, 1},  {58, 7, 32},  {60, 19, 57}, {22, 50, 60}, {50, 33, 15}, {3, 52, 11},
    {32, 37, 50}, {9, 20, 23},  {7, 31, 17},  {58, 36, 56}, {61, 29, 59}, {5, 61, 0},
    {41, 11, 24}, {10, 40, 60}, {62, 20, 14}, {50, 29, 6},  {34, 58, 8},  {41, 3, 52},
    {17, 29, 52}, {23, 33, 63}, {16, 27, 40}, {29, 28, 51},
};

// The fixed text colours of entries 0..16 (background, the 15 sets, margin).
constexpr uint8_t kTextDefaults[17][3] = {
    {0, 0, 28},   {58, 32, 24}, {33, 24, 32}, {0, 36, 55},  {2, 38, 15},  {46, 30, 32},
    {8, 43, 32},  {39, 31, 12}, {42, 25, 30}, {28, 30, 36}, {22, 36, 34}, {55, 19, 30},
    {29, 55, 30}, {25, 32, 29}, {55, 30, 55}, {55, 55, 55}, {0, 0, 28},
};

// Text entries 0 and 5..16 and the mode-13h entry holding the same colour; entry 15 is
// all four squares, or the snow in winter.
struct Row {
  int text;
  int graphics;
};
constexpr Row kTextRows[] = {{0, 128}, {5, 8},   {6, 9},   {7, 10},  {8, 14},  {9, 15}, {10, 19},
                             {11, 29}, {12, 30}, {13, 34}, {14, 44}, {15, 64}, {16, 0}};

int GraphicsOfRow(const State& s, const Row& row) {
  if (row.text == 15 && s.scene.winter == '1') return 129;
  return row.graphics;
}

void CopyEntry(Palette& to, int toEntry, const Palette& from, int fromEntry) {
  std::copy_n(from.begin() + 3 * fromEntry, 3, to.begin() + 3 * toEntry);
}

}  // namespace

Palette InitialPalette() {
  Palette p{};
  for (int i = 0; i < 130; ++i) std::copy_n(kInitialColors[i], 3, p.begin() + 3 * i);
  return p;
}

void UploadPalette(State& s) {
  s.pc.WriteDac(s.palette.data());
}

void ReadBackPalette(State& s) {
  s.pc.ReadDac(s.palette.data());
}

void BlackOut(State& s) {
  s.fadeBuffer.fill(0);
  s.pc.WriteDac(s.fadeBuffer.data());
}

void FadeOut(State& s) {
  s.pc.ReadDac(s.fadeBuffer.data());
  for (int step = 0; step < 64; ++step) {
    s.pc.WaitRetrace();
    for (uint8_t& c : s.fadeBuffer) {
      if (c != 0) --c;
    }
    s.pc.WriteDac(s.fadeBuffer.data());
    s.pc.Sleep(3);
  }
  s.pc.Sleep(20);
}

void SaveDac(State& s) {
  s.pc.ReadDac(s.savedDac.data());
}

void RestoreDac(State& s) {
  s.pc.WriteDac(s.savedDac.data());
}

void SaveAttributePalette(State& s) {
  s.pc.GetPaletteRegisters(s.savedAttributeTable.data());
}

void RestoreAttributePalette(State& s) {
  s.pc.SetPaletteRegisters(s.savedAttributeTable.data());
}

void ApplyAttributePalette(State& s) {
  s.pc.SetPaletteRegisters(s.attributeTable.data());
}

void RandomizeColors(State& s) {
  for (int i = 0; i < 3 * 130; ++i) {
    s.palette[i] = static_cast<uint8_t>(int32_t{s.pc.Random()} * 64 / 32768);
  }
}

void DefaultColors(State& s) {
  if (s.scene.startupRandomColors == 1) RandomizeColors(s);
  if (s.TextMode()) {
    for (int i = 0; i < 17; ++i) std::copy_n(kTextDefaults[i], 3, s.palette.begin() + 3 * i);
  }
  UploadPalette(s);
}

void GraphicsToTextColors(State& s) {
  const Palette old = s.palette;
  CopyEntry(s.palette, 17, old, 6);
  CopyEntry(s.palette, 18, old, 7);
  for (const Row& row : kTextRows) CopyEntry(s.palette, row.text, old, GraphicsOfRow(s, row));
}

void TextToGraphicsColors(State& s) {
  const Palette old = s.palette;
  for (const Row& row : kTextRows) CopyEntry(s.palette, GraphicsOfRow(s, row), old, row.text);
  CopyEntry(s.palette, 6, old, 17);
  CopyEntry(s.palette, 7, old, 18);
}

void ConvertColorSets(State& s) {
  const bool textNow = s.scene.videoMode != 0x13;
  const bool textBefore = s.scene.previousVideoMode != 0x13;
  if (!textNow && textBefore) {
    for (int i = 1; i < 4; ++i) s.squares[i].colorBase = static_cast<int16_t>(i * kGraphicsBlock);
    TextToGraphicsColors(s);
  } else if (textNow && !textBefore) {
    for (int i = 1; i < 4; ++i) s.squares[i].colorBase = static_cast<int16_t>(i * kTextBlock);
    GraphicsToTextColors(s);
  }
  SetWinterTables(s);
}

void SetWinterTables(State& s) {
  if (!s.TextMode()) return;  // snow has a colour of its own (129) in mode 13h
  const bool w = s.scene.winter == '1';
  for (int sq = 1; sq <= 4; ++sq) {
    const int block = (sq - 1) * kTextBlock;
    const auto others = static_cast<uint8_t>(15 - sq);  // colour of the other three squares
    s.mix.textCover[block + others] = w ? 0 : 15;
    s.mix.textCover[block + 15] = static_cast<uint8_t>(w ? sq : 15);
    s.mix.textUncover[block + 0] = w ? others : 0;
    s.mix.textUncover[block + 15] = w ? 0 : others;
  }
}

void SetSnowMode(State& s) {
  const int key = ReadUpperKey(s);
  if (key != '1' && key != '0') return;
  s.scene.winter = static_cast<char>(key);
  SetWinterTables(s);
  ClearScreen(s);
  PlaceSquares(s);
  DrawAllSquares(s);
}

}  // namespace zentrova
