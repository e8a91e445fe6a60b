#include "scene/motion.h"

#include <cstdlib>

namespace zentrova {

int ScaleRandom(int random, int factor) {
  // The product needs more than 16 bits; the quotient lies in 0..factor-1 for factor >= 1.
  const int64_t quotient = static_cast<int64_t>(random) * factor / 32768;
  // A factor below 1 means the shape is larger than its courtyard: pin it to the first cell
  // instead of letting it start outside.
  return quotient < 0 ? 0 : static_cast<int>(quotient);
}

int RandomCoordinate(State& s, int limit, int size) {
  return ScaleRandom(s.pc.Random(), limit - size + 1) + 1;
}

int RandomDiamondX(State& s, int limit, int width, int slant, int slantPos) {
  return ScaleRandom(s.pc.Random(), limit - width - std::abs(slant) + 1) + (width >> 1) + 1 +
         slantPos;
}

int RandomDiamondY(State& s, int limit, int width, int slant) {
  return ScaleRandom(s.pc.Random(), limit - width - std::abs(slant) + 1) + 1;
}

void ChooseDestination(State& s) {
  Square& q = s.square();
  if (q.kind == '1') {
    q.targetX = static_cast<int16_t>(RandomCoordinate(s, q.yardWidth, q.width));
    q.targetY = static_cast<int16_t>(RandomCoordinate(s, q.yardHeight, q.height));
  } else {
    q.targetX = static_cast<int16_t>(RandomDiamondX(s, q.yardWidth, q.width, q.slant, q.slantPos));
    q.targetY = static_cast<int16_t>(RandomDiamondY(s, q.yardHeight, q.width, q.slant));
  }
  if (q.chess == '0' && q.targetX != q.anchorLeft && q.targetY != q.anchorTop) {
    // A rook's leg keeps one coordinate of the anchor.
    if (ScaleRandom(s.pc.Random(), 2) != 0) {
      q.targetX = q.anchorLeft;
    } else {
      q.targetY = q.anchorTop;
    }
  }
}

void MoveDown(State& s) {
  Square& q = s.square();
  ++q.top;
  ++q.bottom;
  q.movedDown = 1;
}

void MoveUp(State& s) {
  Square& q = s.square();
  --q.top;
  --q.bottom;
  q.movedUp = 1;
}

void MoveLeft(State& s) {
  Square& q = s.square();
  --q.left;
  --q.right;
  q.movedLeft = 1;
}

void MoveRight(State& s) {
  Square& q = s.square();
  ++q.left;
  ++q.right;
  q.movedRight = 1;
}

void StepSquare(State& s) {
  // Drawn on every call, so the random sequence depends only on the sequence of calls.
  const int coin = ScaleRandom(s.pc.Random(), 2);
  Square& q = s.square();
  q.prevLeft = q.left;
  q.prevTop = q.top;
  q.prevRight = q.right;
  q.prevBottom = q.bottom;
  const int anchorLeft = q.anchorLeft, anchorTop = q.anchorTop;
  const int targetX = q.targetX, targetY = q.targetY;
  const int left = q.left, top = q.top;
  // Diagonal legs: while both axes are open the coin picks vertical (1) or horizontal (0).
  auto diagonal = [&](bool xOpen, bool yOpen, void (*vertical)(State&),
                      void (*horizontal)(State&)) {
    if (xOpen && yOpen) {
      coin ? vertical(s) : horizontal(s);
    } else if (left == targetX) {
      vertical(s);
    } else if (top == targetY) {
      horizontal(s);
    }
  };
  if (anchorLeft < targetX && anchorTop < targetY) {
    diagonal(left < targetX, top < targetY, MoveDown, MoveRight);
  } else if (anchorLeft > targetX && anchorTop > targetY) {
    diagonal(left > targetX, top > targetY, MoveUp, MoveLeft);
  } else if (anchorLeft < targetX && anchorTop > targetY) {
    diagonal((left < targetX), (top > targetY), MoveUp, MoveRight);
  } else if (anchorLeft > targetX && anchorTop < targetY) {
    diagonal(left > targetX, top < targetY, MoveDown, MoveLeft);
  } else if (anchorLeft == targetX && anchorTop < targetY) {
    MoveDown(s);
  } else if (anchorLeft == targetX && anchorTop > targetY) {
    MoveUp(s);
  } else if (anchorLeft < targetX && anchorTop == targetY) {
    MoveRight(s);
  } else if (anchorLeft > targetX && anchorTop == targetY) {
    MoveLeft(s);
  }
}

bool CheckArrival(State& s) {
  Square& q = s.square();
  if (q.left == q.targetX && q.top == q.targetY) {
    q.anchorLeft = q.left;
    q.anchorTop = q.top;
    q.anchorRight = static_cast<int16_t>(q.anchorLeft + q.width - 1);
    q.anchorBottom = static_cast<int16_t>(q.anchorTop + q.height - 1);
    ChooseDestination(s);
    return true;
  }
  return s.scene.moveMode != '3';
}

}  // namespace zentrova
