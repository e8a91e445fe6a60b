/*
 * Gives a new State its starting squares, palette and mixing tables.
 */
#include "state/state.h"

#include "state/color_sets.h"
#include "state/colors.h"

namespace zentrova {

std::array<Square, kSquareCount> InitialSquares() {
  std::array<Square, kSquareCount> squares{};
  for (int i = 0; i < kSquareCount; ++i) {
    // Start of the square's block in the mode 13h mixing tables: index 2 gives 260.
    squares[i].colorBase = static_cast<int16_t>(i * kGraphicsBlock);
  }
  return squares;
}

State::State(pc::Pc& machine) : pc(machine), palette(InitialPalette()) {
  BuildMixingTables(mix);
}

}  // namespace zentrova
