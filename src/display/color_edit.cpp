/*
 * Edits palette entries live from the keyboard. EditColors reads a set of squares, follows the
 * cover tables to the entry their overlap shows, and lets AdjustEntry step its colour until Enter
 * or Esc. Changes go to the working palette and the DAC together, key by key. A preview clears the
 * screen and moves squares, so leaving the editor places and draws the scene again.
 */
#include "display/color_edit.h"

#include <algorithm>
#include <vector>

#include "display/palette.h"
#include "keys/keys.h"
#include "render/plot_queue.h"
#include "render/shapes.h"
#include "scene/layout.h"

namespace zentrova {

namespace {

constexpr int kEnter = 13;
constexpr int kEsc = 27;

// Colour components run from 0 to 63 and wrap: Up(63) is 0 and Down(0) is 63.
uint8_t Up(uint8_t v) {
  return v >= 63 ? 0 : static_cast<uint8_t>(v + 1);
}
uint8_t Down(uint8_t v) {
  return v == 0 ? 63 : static_cast<uint8_t>(v - 1);
}

// The palette index of a set of squares: each square in turn covers the set so far.
int EntryOfSquares(const State& s, const std::vector<int>& chosen) {
  const bool text = s.TextMode();
  const uint8_t* cover = text ? s.mix.textCover.data() : s.mix.graphicsCover.data();
  const int size = text ? static_cast<int>(s.mix.textCover.size())
                        : static_cast<int>(s.mix.graphicsCover.size());
  const int block = text ? kTextBlock : kGraphicsBlock;
  int index = 0;
  // Squares are numbered from 1, and the result so far indexes the next square's block. In text
  // mode, if the other three squares gave 13 and square 2 comes last, its block turns 13 into 15,
  // or into 0 in winter.
  for (const int sq : chosen) {
    int base = s.squares[sq - 1].colorBase;
    // colorBase follows the mode; should it not, the square's own block is the one meant.
    if (base < 0 || base + block > size) base = (sq - 1) * block;
    index = cover[base + index];
  }
  return index;
}

// The chosen squares drawn one over another at the top of the screen, so the edited entry shows
// where they overlap.
void PreviewIntersection(State& s, const std::vector<int>& chosen) {
  if (s.scene.colorPreview != '0') return;
  ClearScreen(s);
  for (const int sq : chosen) {
    SelectSquare(s, sq - 1);
    // s.square() is the selected square, so the selection must come first. The anchors written
    // here replace the square's real place on screen.
    Square& q = s.square();
    q.anchorLeft = static_cast<int16_t>(s.scene.screenWidth / 2);
    q.anchorTop = 1;
    DrawSlantedShape(s, q.anchorLeft, q.anchorTop, q.width, q.slant);
  }
}

}  // namespace

void AdjustEntry(State& s, int entry) {
  uint8_t* rgb = s.palette.data() + 3 * (entry & 0xFF);
  for (;;) {
    const int key = ReadUpperKey(s);
    // Esc does not undo: the steps already made stay in the palette.
    if (key == kEnter || key == kEsc) return;
    uint8_t& r = rgb[0];
    uint8_t& g = rgb[1];
    uint8_t& b = rgb[2];
    switch (key) {
      case '1':
        r = Down(r);
        break;
      case '4':
        r = Up(r);
        break;
      case '2':
        g = Down(g);
        break;
      case '5':
        g = Up(g);
        break;
      case '3':
        b = Down(b);
        break;
      case '6':
        b = Up(b);
        break;
      case '0':
        // Each component wraps by itself, so '0' turns (0, 10, 20) into (63, 9, 19).
        r = Down(r), g = Down(g), b = Down(b);
        break;
      case '8':
        r = Up(r), g = Up(g), b = Up(b);
        break;
      case 'A':
        g = Up(g), b = Up(b);
        break;
      case 'Z':
        g = Down(g), b = Down(b);
        break;
      case 'S':
        r = Up(r), b = Up(b);
        break;
      case 'X':
        r = Down(r), b = Down(b);
        break;
      case 'D':
        r = Up(r), g = Up(g);
        break;
      case 'C':
        r = Down(r), g = Down(g);
        break;
      default:
        continue;
    }
    s.pc.SetDacEntry(entry & 0xFF, r, g, b);
  }
}

void EditColors(State& s) {
  ReadBackPalette(s);
  SelectSquare(s, 0);
  const bool text = s.TextMode();
  const int maxDigit = '0' + s.scene.maxSquares;
  for (;;) {
    const int key = ReadUpperKey(s);
    if (key == kEnter || key == kEsc) break;
    if (key >= '1' && key <= maxDigit) {
      std::vector<int> chosen;
      // The first digit is how many squares follow, not a square: 2, 1, 3 edits the entry for
      // square 3 over square 1.
      const int count = key - '0';
      while (static_cast<int>(chosen.size()) < count) {
        // No way out here but to complete the set.
        const int sq = ReadUpperKey(s) - '0';
        if (sq < 1 || sq > maxDigit - '0') continue;
        // A repeated square is ignored. The count never exceeds maxSquares, so enough different
        // digits exist to finish the set.
        if (std::find(chosen.begin(), chosen.end(), sq) != chosen.end()) continue;
        chosen.push_back(sq);
      }
      const int entry = EntryOfSquares(s, chosen);
      PreviewIntersection(s, chosen);
      AdjustEntry(s, entry);
      continue;
    }
    switch (key) {
      case 'S':
        s.scene.colorPreview = s.scene.colorPreview == '0' ? '1' : '0';
        break;
      case 'B':
        // The two palette layouts keep these colours apart: background, margin and snow are 0, 16
        // and 15 in text, but 128, 0 and 129 in mode 13h.
        AdjustEntry(s, text ? 0 : 128);
        break;
      case 'O':
        AdjustEntry(s, text ? 16 : 0);
        break;
      case 'D':
        if (s.scene.winter == '1') AdjustEntry(s, text ? 15 : 129);
        break;
      default:
        break;
    }
  }
  ClearScreen(s);
  PlaceSquares(s);
  DrawAllSquares(s);
}

}  // namespace zentrova
