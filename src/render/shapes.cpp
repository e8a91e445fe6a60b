#include "render/shapes.h"

#include <algorithm>
#include <utility>

#include "render/mixing.h"
#include "render/pictures.h"
#include "render/plot_queue.h"

namespace zentrova {

namespace {

using Box = BatchPlotter::Box;

// One edge tracker of the diamond walks: below the turning point it changes by `before`; at the
// turning point of an even width it stays; past it it changes by `after`.
struct Tracker {
  int value;
  int turn;
  int before;
  int after;

  // Free of branches: most walks pass the turning point, where a branch would be mispredicted.
  void Advance(int position, bool even) {
    const int change = position < turn ? before : after;
    value += even && position == turn ? 0 : change;
  }

  // The least and greatest value at the plots of positions first..last (first <= last). The
  // tracker moves one way up to the turning point and the other way after it, so the extremes
  // lie at the ends or at the turn.
  std::pair<int, int> Range(int first, int last, bool even) const {
    auto at = [&](int position) {
      const int steps = position - first;
      const int early = std::clamp(turn - first, 0, steps);
      const int held = even && first <= turn && turn < position ? 1 : 0;
      return value + before * early + after * (steps - early - held);
    };
    const int a = at(first), b = at(std::clamp(turn, first, last)), c = at(last);
    return {std::min({a, b, c}), std::max({a, b, c})};
  }
};

// The box around two runs of `length` cells, one from (x0, y0) and one from (x1, y1), both along
// x (or both along y).
Box AroundRuns(int x0, int y0, int x1, int y1, int length, bool alongX) {
  const int grow = length - 1;
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + (alongX ? grow : 0),
          std::max(y0, y1) + (alongX ? 0 : grow)};
}

void RedrawRectangle(const Square& q, BatchPlotter& batch, int direction) {
  const int w = q.width, h = q.height;
  switch (direction) {
    case 0:
      batch.Plot(AroundRuns(q.prevLeft, q.prevTop, q.left, q.bottom, w, true), 2 * w,
                 [&](auto& plot) {
                   for (int k = 0; k < w; ++k) {
                     plot.Uncover(q.prevLeft + k, q.prevTop);
                     plot.Cover(q.left + k, q.bottom);
                   }
                 });
      break;
    case 1:
      batch.Plot(AroundRuns(q.prevLeft, q.prevBottom, q.left, q.top, w, true), 2 * w,
                 [&](auto& plot) {
                   for (int k = 0; k < w; ++k) {
                     plot.Uncover(q.prevLeft + k, q.prevBottom);
                     plot.Cover(q.left + k, q.top);
                   }
                 });
      break;
    case 2:
      batch.Plot(AroundRuns(q.prevRight, q.prevTop, q.left, q.top, h, false), 2 * h,
                 [&](auto& plot) {
                   for (int k = 0; k < h; ++k) {
                     plot.Uncover(q.prevRight, q.prevTop + k);
                     plot.Cover(q.left, q.top + k);
                   }
                 });
      break;
    default:
      batch.Plot(AroundRuns(q.prevLeft, q.prevTop, q.right, q.top, h, false), 2 * h,
                 [&](auto& plot) {
                   for (int k = 0; k < h; ++k) {
                     plot.Uncover(q.prevLeft, q.prevTop + k);
                     plot.Cover(q.right, q.top + k);
                   }
                 });
      break;
  }
}

// Walks one edge of the old diamond (uncovered) and one of the new (covered) together.
void RedrawDiamond(const Square& q, BatchPlotter& batch, int direction) {
  const int p = q.widthParity, rr = q.reachRight, rl = q.reachLeft, span = q.span;
  const bool even = q.width == q.evenWidth;
  const bool vertical = direction <= 1;
  Tracker u{}, v{};
  int first;
  if (vertical) {
    first = q.left - rl + p;
    if (direction == 0) {
      u = {q.prevTop + rl, q.prevLeft + p, -1, +1};
      v = {q.prevTop + rl - p + 1, first + rr, +1, -1};
    } else {
      u = {q.top + rl - p + 1, first + rr, +1, -1};
      v = {q.top + rl, q.left + p, -1, +1};
    }
  } else {
    first = q.prevTop;
    if (direction == 2) {
      u = {q.prevLeft, first + rr, +1, -1};
      v = {q.prevLeft + p - 1, first + rl, -1, +1};
    } else {
      u = {q.prevLeft + p, first + rl, -1, +1};
      v = {q.prevLeft + 1, first + rr, +1, -1};
    }
  }
  const int last = first + span - 1;
  Box box{0, 0, -1, -1};  // no cells
  if (span > 0) {
    const auto [uLow, uHigh] = u.Range(first, last, even);
    const auto [vLow, vHigh] = v.Range(first, last, even);
    const int low = std::min(uLow, vLow), high = std::max(uHigh, vHigh);
    box = vertical ? Box{first, low, last, high} : Box{low, first, high, last};
  }
  if (vertical) {
    batch.Plot(box, 2 * span, [&](auto& plot) {
      Tracker uu = u, vv = v;
      for (int x = first; x <= last; ++x) {
        plot.Uncover(x, uu.value);
        plot.Cover(x, vv.value);
        uu.Advance(x, even);
        vv.Advance(x, even);
      }
    });
  } else {
    batch.Plot(box, 2 * span, [&](auto& plot) {
      Tracker uu = u, vv = v;
      for (int y = first; y <= last; ++y) {
        plot.Uncover(uu.value, y);
        plot.Cover(vv.value, y);
        uu.Advance(y, even);
        vv.Advance(y, even);
      }
    });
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
        BatchPlotter(s).Plot({x, q.anchorTop, x, q.anchorBottom}, q.anchorBottom - q.anchorTop + 1,
                             [&](auto& plot) {
                               for (int y = q.anchorTop; y <= q.anchorBottom; ++y) plot.Cover(x, y);
                             });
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
    BatchPlotter(s).Plot({x, y, x + length - 1, y + length - 1}, length, [&](auto& plot) {
      for (int k = 0; k < length; ++k) plot.Cover(x + k, y + k);
    });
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
