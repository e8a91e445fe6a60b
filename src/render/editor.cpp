/*
 * Runs one interactive paint loop for both picture editors, with their differences held in an
 * EditorKind. The surface itself is the document, and the cursor is just a cell shown in its
 * highlighted colour. Code that saves the surface or draws over it therefore takes the highlight
 * off first and puts it back afterwards. Paint colours are stored already highlighted, because
 * they are written under the cursor and turn into the real colour when it moves away.
 */
#include "render/editor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "keys/keys.h"
#include "keys/number_entry.h"
#include "render/mixing.h"
#include "render/pictures.h"
#include "render/plot_queue.h"
#include "state/program.h"

namespace zentrova {

namespace {

// The table has to be its own inverse, or moving the cursor would change the picture: 2 gives 5
// and 5 gives 2.
constexpr std::array<uint8_t, 16> kTextHighlightTable = {1,  0,  5,  6, 7, 2,  3,  4,
                                                         11, 12, 13, 8, 9, 10, 15, 14};

// Paint sets never hold square 1, so they number 2^(squares-1). Entries 2^k .. 2^(k+1)-1 are the
// sets whose smallest square is squares-k, by size and then lexicographically; entry 0 is the
// empty set. Each entry is the highlighted colour of its set.
template <size_t entries>
std::array<uint8_t, entries> PaintColors(int squares, uint8_t (*colourOfSet)(unsigned),
                                         uint8_t (*highlight)(uint8_t)) {
  std::array<uint8_t, entries> colours{};
  colours[0] = highlight(colourOfSet(0));
  size_t next = 1;
  for (int smallest = squares; smallest >= 2; --smallest) {
    std::vector<unsigned> sets;
    // Square n is bit n-1. With 4 squares the rounds for smallest 4, 3 and 2 add 1, 2 and 4 sets,
    // which with the empty set fill 8 entries.
    const unsigned first = 1u << (smallest - 1);
    for (unsigned rest = 0; rest < (1u << (squares - smallest)); ++rest) {
      sets.push_back(first | rest << smallest);
    }
    // Of two sets of one size, the one holding the lowest square in which they differ comes first.
    std::sort(sets.begin(), sets.end(), [](unsigned a, unsigned b) {
      if (std::popcount(a) != std::popcount(b)) return std::popcount(a) < std::popcount(b);
      const unsigned differ = a ^ b;
      // Isolates the lowest differing bit. For {2,3} = 0110 and {2,4} = 1010 that is 0100, held by
      // the first, so {2,3} sorts first.
      return (a & differ & (~differ + 1)) != 0;
    });
    for (const unsigned set : sets) colours[next++] = highlight(colourOfSet(set));
  }
  return colours;
}

// Both colours here are in highlighted form, since they are written to or compared with the cell
// under the cursor.
struct EditorKind {
  bool text;
  uint8_t (*highlight)(uint8_t);
  uint8_t startColour;
  uint8_t emptyUnderCursor;  // the highlighted background
  void (*load)(State&);
  void (*save)(State&);
};

uint8_t ChooseTextColour(State& s, uint8_t current) {
  FlushKeys(s);
  const int key = s.pc.ReadKey();
  // An extended key's scan code stays waiting and goes with the next flush.
  return key >= '0' && key <= '7' ? kTextPaintColors[key - '0'] : current;
}

void RunEditor(State& s, const EditorKind& kind) {
  kind.load(s);
  if (kind.text) s.pc.HideCursor();
  const int width = s.scene.screenWidth;
  const int height = s.scene.screenHeight;
  int column = width / 2;
  int row = height / 2;
  auto cell = [&] { return static_cast<uint16_t>(row * width + column); };
  // The cursor cell holds the highlighted form; toggling it gives the real colour back.
  auto toggle = [&] { WriteCell(s, cell(), kind.highlight(ReadCell(s, cell()))); };
  // A move over the edge returns before any toggle, so the cursor stays lit. The old cell must be
  // restored before column and row change, because toggle works on the current position.
  auto move = [&](int dx, int dy) {
    const int x = column + dx;
    const int y = row + dy;
    if (x < 0 || x >= width || y < 0 || y >= height) return;
    toggle();
    column = x;
    row = y;
    toggle();
  };
  toggle();
  uint8_t colour = kind.startColour;
  for (;;) {
    FlushKeys(s);
    switch (UpperKey(s.pc.ReadKey())) {
      case 13:
        WriteCell(s, cell(), colour);
        break;
      case 27:
        toggle();
        return;
      case ' ':
        // Space switches the cell: an empty one gets the paint colour, any other becomes empty.
        WriteCell(s, cell(),
                  ReadCell(s, cell()) == kind.emptyUnderCursor ? colour : kind.emptyUnderCursor);
        break;
      // Clearing wipes the highlight along with the picture, so a single toggle draws the cursor
      // again. Loading needs just one for the same reason.
      case 'C':
        ClearScreen(s);
        toggle();
        break;
      // The highlight comes off during the save so that the file gets the cell's real colour.
      case 'S':
        toggle();
        kind.save(s);
        toggle();
        break;
      case 'L':
        kind.load(s);
        toggle();
        break;
      case 'O':
        // The cap at 63 keeps a larger number inside the 64-entry table.
        colour = kind.text ? ChooseTextColour(s, colour)
                           : kGraphicsPaintColors[std::min<int>(ReadNumber(s, 10, 2, 63), 63)];
        break;
      case 'X':
        if (kind.text) break;
        toggle();
        DrawLettering(s);
        toggle();
        break;
      case 0:
        switch (s.pc.ReadKey()) {
          case scan::kLeft:
            move(-1, 0);
            break;
          case scan::kRight:
            move(1, 0);
            break;
          case scan::kUp:
            move(0, -1);
            break;
          case scan::kDown:
            move(0, 1);
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

uint8_t TextHighlight(uint8_t colour) {
  return colour < kTextHighlightTable.size() ? kTextHighlightTable[colour] : colour;
}

// Colours 2..128 pair with 129..255, 127 apart: 7 becomes 134 and 134 becomes 7 again.
uint8_t GraphicsHighlight(uint8_t colour) {
  if (colour == 0) return colour;
  return static_cast<uint8_t>(colour <= 128 ? colour + 127 : colour - 127);
}

const std::array<uint8_t, 8> kTextPaintColors = PaintColors<8>(4, TextColorOfSet, TextHighlight);
const std::array<uint8_t, 64> kGraphicsPaintColors =
    PaintColors<64>(kSquareCount, GraphicsColorOfSet, GraphicsHighlight);

void EditTextPicture(State& s) {
  RunEditor(s, {true, TextHighlight, 7, 1, LoadTextPicture, SaveTextPicture});
}

void EditGraphicsPicture(State& s) {
  // 134 is the highlighted form of 7, and 255 that of the background 128.
  RunEditor(s, {false, GraphicsHighlight, 134, 255, LoadGraphicsPicture, SaveGraphicsPicture});
}

void DrawLettering(State& s) {
  s.pc.LoadUserGraphicsFont(s.userFont.data());
  const uint8_t background = s.scene.winter == '1' ? 129 : 128;
  auto draw = [&](const char* text, int column, int row, uint8_t colour) {
    for (; *text != '\0'; ++text, ++column) {
      if (*text == ' ') continue;  // the gap between the words stays as it is
      s.pc.SetCursorPosition(column, row);
      s.pc.WriteCharAttr(colour, static_cast<uint8_t>(*text), background);
    }
  };
  draw(kLetteringLine, 14, 4, 6);
  // Centres the name on the 40 columns of mode 13h: a name of 10 letters would start at column 15.
  const int nameColumn = (40 - static_cast<int>(std::strlen(kProgramName))) / 2;
  draw(kProgramName, nameColumn, 6, 7);
}

}  // namespace zentrova
