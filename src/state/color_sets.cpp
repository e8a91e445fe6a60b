#include "state/color_sets.h"

#include <array>
#include <bit>

namespace zentrova {

namespace {

// Colour numbers of the non-empty sets of `count` squares: by size, then by the lexicographic
// order of the ascending member lists. Bit k-1 of a set stands for square k.
template <int count>
struct SetNumbering {
  static constexpr int kSets = 1 << count;
  std::array<uint8_t, kSets> colorOfSet{};  // 0 for the empty set
  std::array<uint8_t, kSets> setOfColor{};  // colour 1..kSets-1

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
        colorOfSet[set] = static_cast<uint8_t>(first + rank);
        setOfColor[first + rank] = static_cast<uint8_t>(set);
      }
      int sets = 0;
      for (unsigned set = 1; set < kSets; ++set) sets += std::popcount(set) == size;
      first += sets;
    }
  }
};

constexpr SetNumbering<kSquareCount> kGraphicsSets{};
constexpr SetNumbering<4> kTextSets{};

static_assert(kGraphicsSets.colorOfSet[0b11] == 8 && kGraphicsSets.colorOfSet[0b1000001] == 13 &&
              kGraphicsSets.colorOfSet[0b110] == 14 && kGraphicsSets.colorOfSet[0b1111110] == 126);
static_assert(kTextSets.colorOfSet[0b0110] == 8 && kTextSets.colorOfSet[0b1110] == 14);

}  // namespace

uint8_t GraphicsColorOfSet(unsigned members) {
  members &= (1u << kSquareCount) - 1;
  return members == 0 ? kGraphicsBackground : kGraphicsSets.colorOfSet[members];
}

uint8_t TextColorOfSet(unsigned members) {
  return kTextSets.colorOfSet[members & 0xF];
}

unsigned GraphicsSetOfColor(uint8_t color) {
  return color >= 1 && color <= 127 ? kGraphicsSets.setOfColor[color] : 0;
}

unsigned TextSetOfColor(uint8_t color) {
  return color >= 1 && color <= 15 ? kTextSets.setOfColor[color] : 0;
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

}  // namespace zentrova
