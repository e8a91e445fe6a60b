#include "render/shapes.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "render/mixing.h"
#include "render/pictures.h"
#include "render/plot_queue.h"
#include "render/unchecked_plotter.h"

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

  // The change after the plot at `position`.
  int Change(int position, bool even) const {
    if (position < turn) return before;
    return even && position == turn ? 0 : after;
  }
  // The first position after `position` whose change may differ.
  int NextChange(int position, bool even) const {
    if (position < turn) return turn;
    return even && position == turn ? turn + 1 : INT_MAX;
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
  // The cells left and the cells entered, as two lines walked together.
  auto edges = [&](int n, BatchPlotter::Line gone, BatchPlotter::Line come) {
    const bool alongX = gone.dx != 0;
    batch.Plot(AroundRuns(gone.x, gone.y, come.x, come.y, n, alongX), 2 * n,
               [&](auto& plot) { plot.Edges(n, gone, come); });
  };
  switch (direction) {
    case 0:
      edges(w, {q.prevLeft, q.prevTop, 1, 0}, {q.left, q.bottom, 1, 0});
      break;
    case 1:
      edges(w, {q.prevLeft, q.prevBottom, 1, 0}, {q.left, q.top, 1, 0});
      break;
    case 2:
      edges(h, {q.prevRight, q.prevTop, 0, 1}, {q.left, q.top, 0, 1});
      break;
    default:
      edges(h, {q.prevLeft, q.prevTop, 0, 1}, {q.right, q.top, 0, 1});
      break;
  }
}

// Walks one edge of the old diamond (gone: uncovered) and one of the new (come: covered) together.
void RedrawDiamond(const Square& q, BatchPlotter& batch, int direction) {
  const int parity = q.widthParity, reachRight = q.reachRight, reachLeft = q.reachLeft;
  const int span = q.span;
  const bool even = q.width == q.evenWidth;
  const bool vertical = direction <= 1;
  Tracker gone{}, come{};
  int first;
  if (vertical) {
    first = q.left - reachLeft + parity;
    if (direction == 0) {
      gone = {q.prevTop + reachLeft, q.prevLeft + parity, -1, +1};
      come = {q.prevTop + reachLeft - parity + 1, first + reachRight, +1, -1};
    } else {
      gone = {q.top + reachLeft - parity + 1, first + reachRight, +1, -1};
      come = {q.top + reachLeft, q.left + parity, -1, +1};
    }
  } else {
    first = q.prevTop;
    if (direction == 2) {
      gone = {q.prevLeft, first + reachRight, +1, -1};
      come = {q.prevLeft + parity - 1, first + reachLeft, -1, +1};
    } else {
      gone = {q.prevLeft + parity, first + reachLeft, -1, +1};
      come = {q.prevLeft + 1, first + reachRight, +1, -1};
    }
  }
  const int last = first + span - 1;
  Box box{0, 0, -1, -1};  // no cells
  if (span > 0) {
    const auto [goneLow, goneHigh] = gone.Range(first, last, even);
    const auto [comeLow, comeHigh] = come.Range(first, last, even);
    const int low = std::min(goneLow, comeLow), high = std::max(goneHigh, comeHigh);
    box = vertical ? Box{first, low, last, high} : Box{low, first, high, last};
  }
  batch.Plot(box, 2 * span, [&](auto& plot) {
    // In runs over which neither tracker changes its step: a walk has at most five.
    Tracker goneEdge = gone, comeEdge = come;
    for (int position = first; position <= last;) {
      const int end = std::min(
          {goneEdge.NextChange(position, even), comeEdge.NextChange(position, even), last + 1});
      const int n = end - position;
      const int goneStep = goneEdge.Change(position, even),
                comeStep = comeEdge.Change(position, even);
      if (vertical) {
        plot.Edges(n, {position, goneEdge.value, 1, goneStep},
                   {position, comeEdge.value, 1, comeStep});
      } else {
        plot.Edges(n, {goneEdge.value, position, goneStep, 1},
                   {comeEdge.value, position, comeStep, 1});
      }
      goneEdge.value += n * goneStep;
      comeEdge.value += n * comeStep;
      position = end;
    }
  });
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
        const int n = q.anchorBottom - q.anchorTop + 1;
        BatchPlotter(s).Plot({x, q.anchorTop, x, q.anchorBottom}, n, [&](auto& plot) {
          plot.CoverLine(n, {x, q.anchorTop, 0, 1});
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
      plot.CoverLine(length, {x, y, 1, 1});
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
  bool onSurface;
  {
    BatchPlotter plot(s);
    if (q.kind == '1') {
      RedrawRectangle(q, plot, direction);
    } else {
      RedrawDiamond(q, plot, direction);
    }
    onSurface = plot.AllOnSurface();
  }
  onSurface ? FlushPlotQueueOnSurface(s) : FlushPlotQueue(s);
}

}  // namespace zentrova
