#include "render/mixing.h"

#include <array>
#include <bit>

#include "render/plot_queue.h"

namespace zentrova {

namespace {

// Colour numbers of the non-empty sets of `count` squares: by size, then by the lexicographic
// order of the ascending member lists. Bit k-1 of a set stands for square k.
template <int count>
struct SetNumbering {
  static constexpr int kSets = 1 << count;
  std::array<uint8_t, kSets> colourOfSet{};  // 0 for the empty set
  std::array<uint8_t, kSets> setOfColour{};  // colour 1..kSets-1

  constexpr SetNumbering() {
    // Between sets of one size, the lowest square in which they differ decides: the set that
    // holds it comes first.
    auto before = [](unsigned a, unsigned b) {
      const unsigned differ = a ^ b;
      return (a & differ & (~differ + 1)) != 0;
    };
    int first = 1;
    for (int size = 1; size <= count; ++size) {
      for (unsigned set = 1; set < kSets; ++set) {
        if (std::popcount(set) != size) continue;
        int rank = 0;
        for (unsigned other = 1; other < kSets; ++other) {
          if (std::popcount(other) == size && before(other, set)) ++rank;
        }
        colourOfSet[set] = static_cast<uint8_t>(first + rank);
        setOfColour[first + rank] = static_cast<uint8_t>(set);
      }
      int sets = 0;
      for (unsigned set = 1; set < kSets; ++set) sets += std::popcount(set) == size;
      first += sets;
    }
  }
};

constexpr SetNumbering<kSquareCount> kGraphicsSets{};
constexpr SetNumbering<4> kTextSets{};

static_assert(kGraphicsSets.colourOfSet[0b11] == 8 && kGraphicsSets.colourOfSet[0b1000001] == 13 &&
              kGraphicsSets.colourOfSet[0b110] == 14 &&
              kGraphicsSets.colourOfSet[0b1111110] == 126);
static_assert(kTextSets.colourOfSet[0b0110] == 8 && kTextSets.colourOfSet[0b1110] == 14);

constexpr uint8_t kGraphicsBackground = 128;
constexpr uint8_t kGraphicsTop = 129;  // the highest colour the graphics tables know (snow)
constexpr uint8_t kTextTop = 15;

// The square's new colour for a cell: one read of the first copy, one table lookup.
inline void Mix(State& s, int x, int y, const uint8_t* table, int tableSize) {
  const Square& q = s.square();
  const int px = x + q.originX, py = y + q.originY;
  const bool text = s.TextMode();
  uint8_t old = text ? (s.scene.winter == '1' ? kTextTop : 0) : kGraphicsBackground;
  if (px >= 1 && px <= s.scene.screenWidth && py >= 1 && py <= s.scene.screenHeight) {
    old = ReadCell(s, CellOffset(s, px, py));
  }
  // A colour no square drawing produces (a foreign picture) counts as background.
  if (text) {
    if (old > kTextTop) old = s.scene.winter == '1' ? kTextTop : 0;
  } else if (old > kGraphicsTop) {
    old = kGraphicsBackground;
  }
  const int index = q.colorBase + old;
  if (index < 0 || index >= tableSize) return;  // a square this mode's tables do not know
  PlotMirrored(s, x, y, q.originX, q.originY, table[index]);
}

}  // namespace

uint8_t GraphicsColorOfSet(unsigned members) {
  members &= (1u << kSquareCount) - 1;
  return members == 0 ? kGraphicsBackground : kGraphicsSets.colourOfSet[members];
}

uint8_t TextColorOfSet(unsigned members) {
  return kTextSets.colourOfSet[members & 0xF];
}

unsigned GraphicsSetOfColor(uint8_t colour) {
  return colour >= 1 && colour <= 127 ? kGraphicsSets.setOfColour[colour] : 0;
}

unsigned TextSetOfColor(uint8_t colour) {
  return colour >= 1 && colour <= 15 ? kTextSets.setOfColour[colour] : 0;
}

void BuildMixingTables(MixingTables& mix) {
  for (int square = 0; square < 4; ++square) {
    const unsigned bit = 1u << square;
    for (int c = 0; c < kTextBlock; ++c) {
      const unsigned set = TextSetOfColor(static_cast<uint8_t>(c));
      const int at = square * kTextBlock + c;
      mix.textCover[at] = TextColorOfSet(set | bit);
      mix.textUncover[at] = (set & bit) != 0 ? TextColorOfSet(set & ~bit) : 0;
    }
  }
  for (int square = 0; square < kSquareCount; ++square) {
    const unsigned bit = 1u << square;
    for (int c = 0; c < kGraphicsBlock; ++c) {
      const unsigned set = GraphicsSetOfColor(static_cast<uint8_t>(c));
      const int at = square * kGraphicsBlock + c;
      mix.graphicsCover[at] = GraphicsColorOfSet(set | bit);
      mix.graphicsUncover[at] = (set & bit) != 0 ? GraphicsColorOfSet(set & ~bit) : 0;
    }
  }
}

void PlotCover(State& s, int x, int y) {
  if (s.TextMode()) {
    Mix(s, x, y, s.mix.textCover.data(), static_cast<int>(s.mix.textCover.size()));
  } else {
    Mix(s, x, y, s.mix.graphicsCover.data(), static_cast<int>(s.mix.graphicsCover.size()));
  }
}

void PlotUncover(State& s, int x, int y) {
  if (s.TextMode()) {
    Mix(s, x, y, s.mix.textUncover.data(), static_cast<int>(s.mix.textUncover.size()));
  } else {
    Mix(s, x, y, s.mix.graphicsUncover.data(), static_cast<int>(s.mix.graphicsUncover.size()));
  }
}

void PlotMirrored(State& s, int x, int y, int originX, int originY, uint8_t colour) {
  const Square& q = s.square();
  const int width = s.scene.screenWidth, height = s.scene.screenHeight;
  const int mirrorsX = s.scene.mirrorsX, mirrorsY = s.scene.mirrorsY;
  const int px = x + originX, py = y + originY;
  for (int i = 1; i <= mirrorsX; ++i) {
    const int column = (i >> 1) * q.stepX + ((i & 1) != 0 ? px : 1 - px);
    // Copies off the surface are dropped: only a layout the setters refuse produces them.
    if (column < 1 || column > width) continue;
    for (int j = 1; j <= mirrorsY; ++j) {
      const int row = (j >> 1) * q.stepY + ((j & 1) != 0 ? py : 1 - py);
      if (row < 1 || row > height) continue;
      QueuePlot(s, static_cast<uint16_t>((row - 1) * width + (column - 1)), colour);
    }
  }
}

}  // namespace zentrova
