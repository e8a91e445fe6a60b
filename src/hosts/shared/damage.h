#pragma once
// What looks different between two frames, as rectangles: pure, no SDL. A display that keeps
// what it showed repaints and sends only these.

#include <vector>

#include "hosts/shared/layout.h"
#include "hosts/shared/picture.h"
#include "pc/frame.h"

namespace zentrova::hosts {

struct Damage {
  bool whole = false;   // mode, size or font changed: nothing of the old picture stays
  bool border = false;  // the border shows another colour
  // In the frame's units: pixels in the graphics modes, cells in the text modes. They do not
  // overlap; in the graphics modes each is the changed part of a block of whole tiles of
  // kDamageTile pixels.
  std::vector<Rect> areas;
  bool Empty() const { return !whole && !border && areas.empty(); }
};

constexpr int kDamageTile = 8;
// More areas than this become one band per row of tiles (or cells): each area costs a request.
constexpr int kMaxDamageAreas = 96;

// Fills `damage` with what differs between `before` shown at `beforePhase` and `after` shown at
// `afterPhase`: pixels, cells, the blink phase and the cursor, and DAC and attribute-table
// entries through what shows them.
void FindDamage(const pc::Frame& before, BlinkPhase beforePhase, const pc::Frame& after,
                BlinkPhase afterPhase, Damage& damage);

}  // namespace zentrova::hosts
