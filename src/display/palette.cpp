/*
 * Manages the working palette, which holds either the text layout or the mode-13h layout, and
 * converts it when the display changes between them. Fading, blanking and saving the adapter's
 * colours use buffers of their own, so the working palette survives them and can be uploaded
 * again. In text modes winter also alters the mixing tables, because snow takes over an entry
 * there.
 */
#include "display/palette.h"

#include <algorithm>

#include "keys/keys.h"
#include "render/mixing.h"
#include "render/plot_queue.h"
#include "render/shapes.h"
#include "scene/layout.h"

namespace zentrova {

namespace {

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
// Entries 1 to 4 have the same place in both layouts, so they need no row and the conversions
// leave them alone.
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

void BlackOut(State& s) {
  s.fadeBuffer.fill(0);
  s.pc.WriteDac(s.fadeBuffer.data());
}

void FadeOut(State& s) {
  s.pc.ReadDac(s.fadeBuffer.data());
  // Components are at most 63, so 64 steps reach black from any colour. Each one stops at 0: a 20
  // is dark after 20 steps.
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
    // Scales the random number to 0..63: 16384 gives 32 and 32767 gives 63.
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
  // The copy is needed because sources are overwritten on the way: the first row replaces entry 0,
  // which the last row still reads for the margin.
  const Palette old = s.palette;
  // Mode-13h entries 6 and 7 are about to be overwritten by text colours. They wait in 17 and 18
  // until TextToGraphicsColors puts them back.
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
  // Going from one text mode to another converts nothing; a second conversion would scramble a
  // palette already in the text layout.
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
    // For square 2 this is 13. Outside winter, covering 13 gives 15 and uncovering 15 gives 13
    // back. In winter 15 is snow, so the four squares together use 0: covering 13 gives 0,
    // uncovering 0 gives 13, and covering snow gives 2.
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
  // The picture was drawn with the previous winter setting, so it is cleared and drawn afresh.
  ClearScreen(s);
  PlaceSquares(s);
  DrawAllSquares(s);
}

}  // namespace zentrova
