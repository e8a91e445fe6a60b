#include "render/shapes.h"

#include <algorithm>

#include "render/mixing.h"
#include "render/pictures.h"
#include "render/plot_queue.h"

namespace zentrova {

namespace {

// One edge tracker of the diamond walks: below the turning point it changes by `before`; at the
// turning point of an even width it stays; past it it changes by `after`.
struct Tracker {
  int value;
  int turn;
  int before;
  int after;

  void Advance(int position, bool even) {
    if (position < turn) {
      value += before;
    } else if (!(even && position == turn)) {
      value += after;
    }
  }
};

void RedrawRectangle(const Square& q, BatchPlotter& plot, int direction) {
  switch (direction) {
    case 0:
      for (int k = 0; k < q.width; ++k) {
        plot.Uncover(q.prevLeft + k, q.prevTop);
        plot.Cover(q.left + k, q.bottom);
      }
      break;
    case 1:
      for (int k = 0; k < q.width; ++k) {
        plot.Uncover(q.prevLeft + k, q.prevBottom);
        plot.Cover(q.left + k, q.top);
      }
      break;
    case 2:
      for (int k = 0; k < q.height; ++k) {
        plot.Uncover(q.prevRight, q.prevTop + k);
        plot.Cover(q.left, q.top + k);
      }
      break;
    default:
      for (int k = 0; k < q.height; ++k) {
        plot.Uncover(q.prevLeft, q.prevTop + k);
        plot.Cover(q.right, q.top + k);
      }
      break;
  }
}

// Walks one edge of the old diamond (uncovered) and one of the new (covered) together.
void RedrawDiamond(const Square& q, BatchPlotter& plot, int direction) {
  const int p = q.widthParity, rr = q.reachRight, rl = q.reachLeft, span = q.span;
  const bool even = q.width == q.evenWidth;
  if (direction <= 1) {
    const int a = q.left - rl + p;
    Tracker u{}, v{};
    if (direction == 0) {
      u = {q.prevTop + rl, q.prevLeft + p, -1, +1};
      v = {q.prevTop + rl - p + 1, a + rr, +1, -1};
    } else {
      u = {q.top + rl - p + 1, a + rr, +1, -1};
      v = {q.top + rl, q.left + p, -1, +1};
    }
    for (int x = a; x < a + span; ++x) {
      plot.Uncover(x, u.value);
      plot.Cover(x, v.value);
      u.Advance(x, even);
      v.Advance(x, even);
    }
  } else {
    const int top = q.prevTop;
    Tracker u{}, v{};
    if (direction == 2) {
      u = {q.prevLeft, top + rr, +1, -1};
      v = {q.prevLeft + p - 1, top + rl, -1, +1};
    } else {
      u = {q.prevLeft + p, top + rl, -1, +1};
      v = {q.prevLeft + 1, top + rr, +1, -1};
    }
    for (int y = top; y < top + span; ++y) {
      plot.Uncover(u.value, y);
      plot.Cover(v.value, y);
      u.Advance(y, even);
      v.Advance(y, even);
    }
  }
}

}  // namespace

void DrawAllSquares(State& s) {
  if (s.scene.backdrop != 0) DrawBackdrop(s);
  const int count = std::min<int>(s.scene.visibleSquares, kSquareCount);
  for (int i = 0; i < count; ++i) {
    SelectSquare(s, i);
    const Square& q = s.square();
    if (q.kind == '1') {
      for (int x = q.anchorLeft; x <= q.anchorRight; ++x) {
        {
          BatchPlotter plot(s);
          for (int y = q.anchorTop; y <= q.anchorBottom; ++y) plot.Cover(x, y);
        }
        FlushPlotQueue(s);
      }
    } else {
      DrawSlantedShape(s, q.anchorLeft, q.anchorTop, q.width, q.slant);
    }
  }
}

void DrawSlantedShape(State& s, int left, int top, int width, int slant) {
  const int evenWidth = (width >> 1) << 1;
  const int runs = evenWidth + 2 * std::max(slant, 0) + 1;
  const int base = (width + 1) / 2 + std::max(-slant, 0);
  const bool odd = width != evenWidth;
  int x = left, y = top;
  for (int i = 0; i < runs; ++i) {
    const int length = odd ? base - (i & 1) : base + (i & 1);
    {
      BatchPlotter plot(s);
      for (int k = 0; k < length; ++k) plot.Cover(x + k, y + k);
    }
    FlushPlotQueue(s);
    // Odd widths step down after an even-numbered run, even widths step left.
    if (((i & 1) == 0) == odd) {
      ++y;
    } else {
      --x;
    }
  }
}

void RedrawStep(State& s) {
  Square& q = s.square();
  int direction;
  if (q.movedDown != 0) {
    q.movedDown = 0;
    direction = 0;
  } else if (q.movedUp != 0) {
    q.movedUp = 0;
    direction = 1;
  } else if (q.movedLeft != 0) {
    q.movedLeft = 0;
    direction = 2;
  } else if (q.movedRight != 0) {
    q.movedRight = 0;
    direction = 3;
  } else {
    return;
  }
  {
    BatchPlotter plot(s);
    if (q.kind == '1') {
      RedrawRectangle(q, plot, direction);
    } else {
      RedrawDiamond(q, plot, direction);
    }
  }
  FlushPlotQueue(s);
}

}  // namespace zentrova
