#include "settings/commands.h"

#include <algorithm>
#include <cstdlib>

#include "keys/keys.h"
#include "render/plot_queue.h"
#include "render/shapes.h"
#include "scene/layout.h"

namespace zentrova {

namespace {

constexpr int kEnter = 13, kEsc = 27;

bool EndsLevel(int key) {
  return key == kEnter || key == kEsc;
}

// One key of an arrow level, not upper-cased: -1 for Enter or Esc, the scan code of an arrow, or
// 0 for any other key (which the caller ignores).
int ReadArrow(State& s) {
  FlushKeys(s);
  const int key = s.pc.ReadKey();
  s.scene.lastKey = static_cast<int16_t>(key);
  if (EndsLevel(key)) return -1;
  if (key != 0) return 0;
  const int code = s.pc.ReadKey();
  s.scene.lastKey = static_cast<int16_t>(code);
  const bool arrow =
      code == scan::kLeft || code == scan::kRight || code == scan::kUp || code == scan::kDown;
  return arrow ? code : 0;
}

using ArrowAction = void (*)(State&, int arrow);

// Alt+A, Alt+E and Alt+R: a square digit up to `lastDigit` or A selects, then each arrow acts on
// the selected squares and redraws, until Enter or Esc; a second Enter or Esc ends the command.
void TwoLevelCommand(State& s, int lastDigit, ArrowAction act) {
  for (;;) {
    const int key = ReadUpperKey(s);
    if (EndsLevel(key)) return;
    int only = -1;  // every square for A
    if (key >= '1' && key <= lastDigit) {
      only = key - '1';
    } else if (key != 'A') {
      continue;
    }
    for (int arrow = ReadArrow(s); arrow >= 0; arrow = ReadArrow(s)) {
      if (arrow == 0) continue;
      for (int i = 0; i < kSquareCount; ++i) {
        if (only >= 0 && i != only) continue;
        SelectSquare(s, i);
        act(s, arrow);
      }
      SceneRedraw(s);
    }
  }
}

// The courtyard setters shrink a courtyard without looking at its square: a change that would
// leave the square reaching out of its courtyard is refused like any other.
void KeepIfSquareFits(State& s, const Square& before) {
  if (!SquareFits(s, s.square())) s.square() = before;
}

void CourtyardMeasure(State& s, int arrow) {
  const Square before = s.square();
  const int width = before.yardWidth, height = before.yardHeight;
  if (arrow == scan::kLeft) SetYardWidth(s, width - 1);
  if (arrow == scan::kRight) SetYardWidth(s, width + 1);
  if (arrow == scan::kUp) SetYardHeight(s, height + 1);
  if (arrow == scan::kDown) SetYardHeight(s, height - 1);
  KeepIfSquareFits(s, before);
}

void CourtyardPlacement(State& s, int arrow) {
  const Square before = s.square();
  const int left = before.yardLeft, top = before.yardTop;
  if (arrow == scan::kLeft) SetYardLeft(s, left - 1);
  if (arrow == scan::kRight) SetYardLeft(s, left + 1);
  if (arrow == scan::kUp) SetYardTop(s, top + 1);
  if (arrow == scan::kDown) SetYardTop(s, top - 1);
  KeepIfSquareFits(s, before);
}

void Measure(State& s, int arrow) {
  const Square& q = s.square();
  const int width = q.width;
  const int h = q.kind == '1' ? q.height : q.slant;
  if (arrow == scan::kLeft) SetWidth(s, width - 1);
  if (arrow == scan::kRight) SetWidth(s, width + 1);
  if (arrow == scan::kUp) SetHeight(s, h + 1);
  if (arrow == scan::kDown) SetHeight(s, h - 1);
}

}  // namespace

void SceneRedraw(State& s) {
  ClearScreen(s);
  ComputeShapeGeometry(s);
  PlaceSquares(s);
  DrawAllSquares(s);
}

void MirrorRedraw(State& s) {
  ComputeMirrorCells(s);
  // The full cells lose the placements' share again, and a restored record may hold anything.
  EnsureLayoutFits(s);
  SceneRedraw(s);
}

void SetMoveMode(State& s) {
  const int key = ReadUpperKey(s);
  if (key >= '1' && key <= '3') s.scene.moveMode = static_cast<int16_t>(key);
}

void ToggleFrozen(State& s) {
  const int key = ReadUpperKey(s);
  if (key >= '1' && key <= '7') {
    s.squares[key - '1'].frozen ^= 1;
  } else if (key == 'A') {
    for (int i = 0; i < s.scene.maxSquares && i < kSquareCount; ++i) s.squares[i].frozen ^= 1;
  }
}

void ToggleChess(State& s) {
  auto flip = [](Square& q) { q.chess = q.chess == '1' ? '0' : '1'; };
  const int key = ReadUpperKey(s);
  if (key >= '1' && key <= '7') {
    flip(s.squares[key - '1']);
  } else if (key == 'A') {
    for (Square& q : s.squares) flip(q);
  }
}

void AdjustCourtyardMeasures(State& s) {
  TwoLevelCommand(s, '7', CourtyardMeasure);
}

void AdjustCourtyardPlacements(State& s) {
  TwoLevelCommand(s, '7', CourtyardPlacement);
}

void AdjustMeasures(State& s) {
  const int visible = std::min<int>(s.scene.visibleSquares, kSquareCount);
  TwoLevelCommand(s, '0' + visible, Measure);
}

void AdjustMirrors(State& s) {
  Scene& sc = s.scene;
  for (;;) {
    const int16_t oldX = sc.mirrorsX, oldY = sc.mirrorsY;
    const int arrow = ReadArrow(s);
    if (arrow < 0) return;
    if (arrow == 0) continue;
    if (arrow == scan::kLeft) SetMirrorsX(s, sc.mirrorsX > 2 ? sc.mirrorsX - 2 : sc.mirrorsX - 1);
    if (arrow == scan::kRight) {
      SetMirrorsX(s, sc.mirrorsX == 1 ? 2 : sc.mirrorsX + 2);
      if (LayoutExceedsLimits(s)) sc.mirrorsX = oldX;
    }
    if (arrow == scan::kDown) SetMirrorsY(s, sc.mirrorsY > 2 ? sc.mirrorsY - 2 : sc.mirrorsY - 1);
    if (arrow == scan::kUp) {
      SetMirrorsY(s, sc.mirrorsY == 1 ? 2 : sc.mirrorsY + 2);
      if (LayoutExceedsLimits(s)) sc.mirrorsY = oldY;
    }
    MirrorRedraw(s);
  }
}

void SetSquareCount(State& s) {
  const int key = ReadUpperKey(s);
  const int most = s.TextMode() ? 4 : 7;
  if (key < '1' || key > '0' + most) return;
  s.scene.visibleSquares = static_cast<uint8_t>(key - '0');
  SceneRedraw(s);
}

void SwapKinds(State& s) {
  const int key = ReadUpperKey(s);
  for (int i = 0; i < kSquareCount; ++i) {
    SelectSquare(s, i);
    Square& q = s.square();
    const bool named = key == '1' + i || key == 'A' || (key == 'B' && q.kind == '2') ||
                       (key == 'C' && q.kind == '1');
    if (!named) continue;
    if (q.kind == '1') {
      q.kind = '2';
      q.width = std::min(q.width, q.height);
      q.slant = 0;
      q.height = 0;
    } else if (q.kind == '2') {
      Square rectangle = q;
      rectangle.kind = '1';
      rectangle.width = static_cast<int16_t>(q.width + std::abs(q.slant));
      rectangle.slant = 0;
      rectangle.height = rectangle.width;
      // The rectangle's sides are the diamond's whole span: with many mirror copies it can
      // overrun the plot capacity, and then this square stays a diamond.
      if (SquareFits(s, rectangle) && !SquareExceedsLimits(s, rectangle)) q = rectangle;
    }
  }
  SceneRedraw(s);
}

void AdjustDelay(State& s) {
  int16_t& d = s.scene.stepDelay;
  const int16_t limit = s.scene.delayLimit;
  const int16_t step = s.scene.delayStep;
  if (s.scene.lastKey == '+') {
    // Also at the limit itself, where - at 0 lands: otherwise neither key could leave it.
    if (d >= step) {
      d = static_cast<int16_t>(d - step);
    } else if (d > 0) {
      d = 0;
    }
  } else if (s.scene.lastKey == '-') {
    if (d == 0) {
      d = limit;
    } else if (d <= limit - step) {
      d = static_cast<int16_t>(d + step);
    } else if (d < limit) {
      d = limit;
    }
  }
}

}  // namespace zentrova
