/*
 * Gives each square a colour base kGraphicsBlock above the one before, and fills the palette and
 * mixing tables of a new State.
 */
#include "scene/state.h"

#include "display/palette.h"
#include "render/mixing.h"

namespace zentrova {

std::array<Square, kSquareCount> InitialSquares() {
  std::array<Square, kSquareCount> squares{};
  for (int i = 0; i < kSquareCount; ++i) {
    squares[i].colorBase = static_cast<int16_t>(i * kGraphicsBlock);
  }
  return squares;
}

State::State(pc::Pc& machine) : pc(machine), palette(InitialPalette()) {
  BuildMixingTables(mix);
}

}  // namespace zentrova
