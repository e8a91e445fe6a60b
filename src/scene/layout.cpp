#include "scene/layout.h"

#include <algorithm>
#include <cstdlib>

#include "scene/motion.h"

namespace zentrova {

namespace {

// 1, or an even count no larger than the screen size with its lowest bit cleared.
bool ValidMirrorCount(int v, int screenSize) {
  return v == 1 || (v > 1 && v % 2 == 0 && v <= (screenSize & ~1));
}

int64_t MirrorCopies(const State& s) {
  return static_cast<int64_t>(s.scene.mirrorsX) * s.scene.mirrorsY;
}

void ComputeExtents(Square& q) {
  q.evenWidth = static_cast<int16_t>((q.width >> 1) << 1);
  q.widthParity = static_cast<int16_t>(q.width - q.evenWidth - 1);
  q.halfWidth = static_cast<int16_t>((q.width + 1) >> 1);
  q.slantPos = static_cast<int16_t>(q.slant >= 0 ? q.slant : 0);
  q.slantNeg = static_cast<int16_t>(q.slant < 0 ? -q.slant : 0);
  q.reachRight = static_cast<int16_t>(q.slantNeg + q.halfWidth - 1);
  q.reachLeft = static_cast<int16_t>(q.slantPos + q.halfWidth - 1);
  q.span = static_cast<int16_t>(std::abs(q.slant) + q.width);
}

// Twice a size against the capacity, as LayoutExceedsLimits counts it: the largest size a
// correction may give (at least 1, so that fewer mirrors can settle what one cell cannot).
int CapacityBound(const State& s) {
  const int64_t bound = s.scene.plotCapacity / std::max<int64_t>(1, 2 * MirrorCopies(s));
  return static_cast<int>(std::clamp<int64_t>(bound, 1, 32767));
}

// A size the setters would refuse: a missing one becomes `missing`, a large one the largest
// that `most` allows. A size that fits keeps the user's value.
int16_t FitSize(int value, int most, int missing) {
  most = std::max(1, most);
  if (value <= 0) value = missing;
  return static_cast<int16_t>(std::min(value, most));
}

// Corrects only what breaks the setters' rules, keeping the kind and every value that fits.
void FitSizes(const State& s, Square& q) {
  if (SquareFits(s, q)) return;
  const int bound = CapacityBound(s);
  if (q.kind != '1' && q.kind != '2') q.kind = '2';
  if (q.kind == '1') {
    q.width = FitSize(q.width, std::min<int>(q.yardWidth, bound), 61);
    // No height yet (t11 without y1): a square as high as it is wide, where that fits.
    q.height = FitSize(q.height, std::min<int>(q.yardHeight, bound), q.width);
    return;
  }
  const int most = std::min<int>({q.yardWidth, q.yardHeight, bound});
  q.width = FitSize(q.width, most, 61);
  const int room = std::min<int>({q.yardWidth - q.width, q.yardHeight - q.width, bound});
  const int slant = std::min(std::abs(int{q.slant}), std::max(0, room));
  q.slant = static_cast<int16_t>(q.slant < 0 ? -slant : slant);
}

// Shrinks a courtyard to what its placement leaves of the mirror cell, as start-up's setters do.
// A placement that lies outside the cell is dropped: the courtyard is the full cell again.
void ApplyPlacement(int16_t& placement, int16_t& size, int full) {
  if (placement < 0 || (placement > 0 && placement >= full)) {
    placement = 0;
    size = static_cast<int16_t>(full);
    return;
  }
  const int room = full - placement;
  if (size <= 0 || size > room) size = static_cast<int16_t>(room);
}

void FitSquare(State& s, Square& q) {
  ApplyPlacement(q.yardLeft, q.yardWidth, s.scene.screenWidth / s.scene.mirrorsX);
  ApplyPlacement(q.yardTop, q.yardHeight, s.scene.screenHeight / s.scene.mirrorsY);
  FitSizes(s, q);
}

}  // namespace

void ComputeMirrorCells(State& s) {
  Scene& sc = s.scene;
  // A count the setters would refuse would divide by zero or tile past the screen.
  if (!ValidMirrorCount(sc.mirrorsX, sc.screenWidth)) sc.mirrorsX = 1;
  if (!ValidMirrorCount(sc.mirrorsY, sc.screenHeight)) sc.mirrorsY = 1;
  sc.mirrorsXEven = static_cast<int16_t>(sc.mirrorsX == 1 ? 2 : sc.mirrorsX);
  sc.mirrorsYEven = static_cast<int16_t>(sc.mirrorsY == 1 ? 2 : sc.mirrorsY);
  for (Square& q : s.squares) {
    q.cellWidth = static_cast<int16_t>((sc.screenWidth / sc.mirrorsX) * sc.mirrorsX);
    q.cellHeight = static_cast<int16_t>((sc.screenHeight / sc.mirrorsY) * sc.mirrorsY);
    q.yardWidth = static_cast<int16_t>(q.cellWidth / sc.mirrorsX);
    q.yardHeight = static_cast<int16_t>(q.cellHeight / sc.mirrorsY);
    q.stepX = static_cast<int16_t>(q.cellWidth / (sc.mirrorsXEven >> 1));
    q.stepY = static_cast<int16_t>(q.cellHeight / (sc.mirrorsYEven >> 1));
  }
}

void ComputeShapeGeometry(State& s) {
  SelectSquare(s, 0);
  for (Square& q : s.squares) ComputeExtents(q);
}

void PlaceSquares(State& s) {
  const int count = std::min<int>(s.scene.visibleSquares, kSquareCount);
  const bool single = s.scene.mirrorsX == 1 && s.scene.mirrorsY == 1;
  for (int i = 0; i < count; ++i) {
    SelectSquare(s, i);
    Square& q = s.square();
    if (q.kind == '1') {
      q.anchorLeft = static_cast<int16_t>(RandomCoordinate(s, q.yardWidth, q.width));
      q.anchorTop = static_cast<int16_t>(RandomCoordinate(s, q.yardHeight, q.height));
    } else {
      q.anchorLeft =
          static_cast<int16_t>(RandomDiamondX(s, q.yardWidth, q.width, q.slant, q.slantPos));
      q.anchorTop = static_cast<int16_t>(RandomDiamondY(s, q.yardHeight, q.width, q.slant));
    }
    q.anchorRight = static_cast<int16_t>(q.anchorLeft + q.width - 1);
    q.anchorBottom = static_cast<int16_t>(q.anchorTop + q.height - 1);
    ChooseDestination(s);
    q.left = q.anchorLeft;
    q.top = q.anchorTop;
    q.right = q.anchorRight;
    q.bottom = q.anchorBottom;
    if (q.yardLeft != 0) {
      q.originX = static_cast<int16_t>(q.yardLeft - 1);
    } else {
      q.originX = static_cast<int16_t>(single ? (q.cellWidth - q.yardWidth) >> 1 : 0);
    }
    if (q.yardTop != 0) {
      q.originY = static_cast<int16_t>(q.yardTop - 1);
    } else {
      q.originY = static_cast<int16_t>(single ? (q.cellHeight - q.yardHeight) >> 1 : 0);
    }
  }
}

void SetMirrorsX(State& s, int v) {
  if (ValidMirrorCount(v, s.scene.screenWidth)) s.scene.mirrorsX = static_cast<int16_t>(v);
}

void SetMirrorsY(State& s, int v) {
  if (ValidMirrorCount(v, s.scene.screenHeight)) s.scene.mirrorsY = static_cast<int16_t>(v);
}

void SetYardLeft(State& s, int v) {
  Square& q = s.square();
  if (v < 0 || v >= q.yardWidth) return;
  q.yardLeft = static_cast<int16_t>(v);
  q.yardWidth = static_cast<int16_t>(q.yardWidth - q.yardLeft);
}

void SetYardTop(State& s, int v) {
  Square& q = s.square();
  if (v < 0 || v >= q.yardHeight) return;
  q.yardTop = static_cast<int16_t>(v);
  q.yardHeight = static_cast<int16_t>(q.yardHeight - q.yardTop);
}

void SetYardWidth(State& s, int v) {
  Square& q = s.square();
  if (v > 0 && v <= q.yardWidth) q.yardWidth = static_cast<int16_t>(v);
}

void SetYardHeight(State& s, int v) {
  Square& q = s.square();
  if (v > 0 && v <= q.yardHeight) q.yardHeight = static_cast<int16_t>(v);
}

bool SetWidth(State& s, int v) {
  Square& q = s.square();
  const bool withinCapacity = v * MirrorCopies(s) <= s.scene.plotCapacity;
  bool accepted = false;
  if (q.kind == '1') {
    accepted = v > 0 && v <= q.yardWidth && withinCapacity;
  } else if (q.kind == '2') {
    const int slant = std::abs(q.slant);
    accepted = v > 0 && v <= q.yardWidth - slant && v <= q.yardHeight - slant && withinCapacity;
  }
  if (accepted) q.width = static_cast<int16_t>(v);
  return accepted;
}

bool SetHeight(State& s, int v) {
  Square& q = s.square();
  const bool withinCapacity = v * MirrorCopies(s) <= s.scene.plotCapacity;
  if (q.kind == '1') {
    if (v > 0 && v <= q.yardHeight && withinCapacity) {
      q.height = static_cast<int16_t>(v);
      return true;
    }
    return false;
  }
  if (q.kind == '2') {
    const int magnitude = std::abs(v);
    if (magnitude <= q.yardHeight - q.width && magnitude <= q.yardWidth - q.width &&
        withinCapacity) {
      q.slant = static_cast<int16_t>(v);
      return true;
    }
  }
  return false;
}

bool SquareFits(const State& s, const Square& q) {
  const int64_t copies = MirrorCopies(s);
  const int64_t capacity = s.scene.plotCapacity;
  const int64_t w = q.width, h = q.height, slant = std::abs(q.slant);
  if (q.kind == '1') {
    return w > 0 && w <= q.yardWidth && h > 0 && h <= q.yardHeight && w * copies <= capacity &&
           h * copies <= capacity;
  }
  if (q.kind == '2') {
    return w > 0 && w + slant <= q.yardWidth && w + slant <= q.yardHeight &&
           w * copies <= capacity && q.slant * copies <= capacity;
  }
  return false;
}

bool SquareExceedsLimits(const State& s, const Square& q) {
  const int64_t copies = MirrorCopies(s);
  const int64_t capacity = s.scene.plotCapacity;
  const int64_t mx = s.scene.mirrorsX, my = s.scene.mirrorsY;
  const int64_t w = q.width, h = q.height, slant = std::abs(q.slant);
  if (2 * w * copies > capacity) return true;
  if (q.kind == '1' && 2 * h * copies > capacity) return true;
  if (q.kind == '2' && 2 * slant * copies > capacity) return true;
  if (q.kind == '2' &&
      ((slant + w) * mx > s.scene.screenWidth || (slant + w) * my > s.scene.screenHeight)) {
    return true;
  }
  return q.kind == '1' && (w * mx > s.scene.screenWidth || h * my > s.scene.screenHeight);
}

bool LayoutExceedsLimits(const State& s) {
  for (const Square& q : s.squares) {
    if (SquareExceedsLimits(s, q)) return true;
  }
  return false;
}

void EnsureLayoutFits(State& s) {
  Scene& sc = s.scene;
  // The square table has seven entries, and a text mode shows four.
  if (sc.visibleSquares == 0) sc.visibleSquares = 7;
  sc.visibleSquares = std::min(sc.visibleSquares, sc.maxSquares);
  if (!ValidMirrorCount(sc.mirrorsX, sc.screenWidth) ||
      !ValidMirrorCount(sc.mirrorsY, sc.screenHeight)) {
    ComputeMirrorCells(s);
  }
  for (Square& q : s.squares) FitSquare(s, q);
  // What one square's reset cannot settle, fewer mirror copies do, as the mode switch does it.
  bool fewerMirrors = false;
  if (LayoutExceedsLimits(s) && sc.mirrorsX != 1) {
    sc.mirrorsX = 1;
    fewerMirrors = true;
  }
  if (LayoutExceedsLimits(s) && sc.mirrorsY != 1) {
    sc.mirrorsY = 1;
    fewerMirrors = true;
  }
  if (fewerMirrors) {
    ComputeMirrorCells(s);
    for (Square& q : s.squares) FitSquare(s, q);
  }
  // Sizes may have changed: the diamond extents must follow before the next draw.
  for (Square& q : s.squares) ComputeExtents(q);
}

}  // namespace zentrova
