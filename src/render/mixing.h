#pragma once
// Mirrored plotting and colour mixing, every cell checked: a cell's colour names the exact set of
// squares over it (state/color_sets.h), and each plot lands at every mirror copy on the surface.

#include <cstdint>

#include "render/plot_queue.h"
#include "state/color_sets.h"
#include "state/state.h"

namespace zentrova {

// Column (or row) of copy i (1..mirrors) of the first mirror cell's column (row) p, for mirror
// cells `step` apart: odd copies are shifted, even ones mirrored in their pair.
constexpr int MirrorCopy(int p, int i, int step) {
  return (i >> 1) * step + ((i & 1) != 0 ? p : 1 - p);
}

// The current square now covers (or no longer covers) courtyard cell (x, y).
void PlotCover(State& s, int x, int y);
void PlotUncover(State& s, int x, int y);
// Queues the colour at the courtyard cell (x, y) shifted by the origin and at every mirror copy.
void PlotMirrored(State& s, int x, int y, int originX, int originY, uint8_t color);

// PlotCover, PlotUncover and PlotMirrored for one batch of the current square, with everything
// they read from the state (surface, tables, origin, mirror geometry, queue) taken once, so that
// a plotted cell costs one read, one lookup and the queue stores. Destruction hands the queue
// back to the state, so end its scope before FlushPlotQueue.
class BatchPlotter {
 public:
  explicit BatchPlotter(State& s);
  BatchPlotter(const BatchPlotter&) = delete;
  BatchPlotter& operator=(const BatchPlotter&) = delete;
  ~BatchPlotter() { s_.scene.plotCount = static_cast<int16_t>(count_); }

  void Cover(int x, int y) { Mix(x, y, cover_); }
  void Uncover(int x, int y) { Mix(x, y, uncover_); }
  void Mirrored(int x, int y, uint8_t color) { Queue(x + originX_, y + originY_, color); }
  void Mirrored(int x, int y, int originX, int originY, uint8_t color) {
    Queue(x + originX, y + originY, color);
  }

  // A line of courtyard cells from (x, y), each (dx, dy) on from the one before.
  struct Line {
    int x, y, dx, dy;
  };
  // n times: uncover the next cell of `gone`, then cover the next cell of `come`.
  void Edges(int n, Line gone, Line come) {
    for (int k = 0; k < n; ++k) {
      Uncover(gone.x + k * gone.dx, gone.y + k * gone.dy);
      Cover(come.x + k * come.dx, come.y + k * come.dy);
    }
  }
  // Covers the first n cells of the line.
  void CoverLine(int n, Line line) {
    for (int k = 0; k < n; ++k) Cover(line.x + k * line.dx, line.y + k * line.dy);
  }

  // Courtyard cells left..right by top..bottom.
  struct Box {
    int left, top, right, bottom;
  };
  // The most mirror copies an unchecked batch takes.
  static constexpr int kMaxUncheckedCopies = 64;

  // Runs walk(plotter) with a plotter whose Cover and Uncover skip every per-cell check when that
  // cannot change what is queued: the box and all its mirror copies lie on the surface, the
  // square's tables are known and `cells` plots with all their copies fit in the queue (so no
  // early flush falls inside the batch). Otherwise walk(*this). The walk must plot only cells of
  // the box, at most `cells` of them. Defined in render/unchecked_plotter.h.
  template <class Walk>
  void Plot(const Box& box, int cells, Walk&& walk);

  // Whether every entry now queued was placed on the surface by an unchecked plotter, so that
  // FlushPlotQueueOnSurface may write them.
  bool AllOnSurface() const { return allOnSurface_; }

 private:
  template <bool text, bool single>
  friend class UncheckedPlotter;

  bool Clear(const Box& box, int cells) const;

  void Mix(int x, int y, const uint8_t* table) {
    const int px = x + originX_, py = y + originY_;
    if (!OnSurface(px, py)) {
      // Nothing to read: the first copy is off the surface (a layout the setters refuse).
      if (table != nullptr) Queue(px, py, table[background_]);
      return;
    }
    const int offset = (py - 1) * width_ + (px - 1);
    unsigned old = read_[static_cast<unsigned>(offset) * readStride_];
    // A colour no square drawing produces (a foreign picture) counts as background.
    if (old > top_) old = background_;
    if (table == nullptr) return;  // a square the tables of this mode do not know
    if (single_) {
      Put(offset, static_cast<uint16_t>(table[old] * valueScale_ + valueFill_));
    } else {
      Queue(px, py, table[old]);
    }
  }

  bool OnSurface(int px, int py) const {
    return static_cast<unsigned>(px - 1) < static_cast<unsigned>(width_) &&
           static_cast<unsigned>(py - 1) < static_cast<unsigned>(height_);
  }

  // One copy at a time, for mirror grids larger than the queue.
  void Put(int offset, uint16_t value) {
    if (count_ >= limit_) FlushEarly();
    addresses_[count_] = static_cast<uint16_t>(offset);
    values_[count_] = value;
    ++count_;
  }

  // Copies off the surface are dropped: only a layout the setters refuse produces them.
  void Queue(int px, int py, uint8_t color) {
    const auto value = static_cast<uint16_t>(color * valueScale_ + valueFill_);
    if (single_) {
      if (OnSurface(px, py)) Put((py - 1) * width_ + (px - 1), value);
      return;
    }
    if (copies_ > limit_) {
      QueueEach(px, py, value);
      return;
    }
    // Room for all copies of the cell first; the batch's cells are all different, so an early
    // flush shows nothing that the end of the batch would not.
    if (count_ + copies_ > limit_) FlushEarly();
    uint16_t* address = addresses_ + count_;
    uint16_t* stored = values_ + count_;
    const unsigned width = static_cast<unsigned>(width_), height = static_cast<unsigned>(height_);
    for (int i = 1; i <= mirrorsX_; ++i) {
      const int column = MirrorCopy(px, i, stepX_);
      if (static_cast<unsigned>(column - 1) >= width) continue;
      for (int j = 1; j <= mirrorsY_; ++j) {
        const int row = MirrorCopy(py, j, stepY_);
        if (static_cast<unsigned>(row - 1) >= height) continue;
        *address++ = static_cast<uint16_t>((row - 1) * width_ + (column - 1));
        *stored++ = value;
      }
    }
    count_ = static_cast<int>(address - addresses_);
  }

  void QueueEach(int px, int py, uint16_t value) {
    for (int i = 1; i <= mirrorsX_; ++i) {
      const int column = MirrorCopy(px, i, stepX_);
      if (static_cast<unsigned>(column - 1) >= static_cast<unsigned>(width_)) continue;
      for (int j = 1; j <= mirrorsY_; ++j) {
        const int row = MirrorCopy(py, j, stepY_);
        if (static_cast<unsigned>(row - 1) >= static_cast<unsigned>(height_)) continue;
        Put((row - 1) * width_ + (column - 1), value);
      }
    }
  }

  void FlushEarly();

  State& s_;
  uint16_t* addresses_;
  uint16_t* values_;
  const uint8_t* read_;
  const uint8_t* cover_;
  const uint8_t* uncover_;
  int count_, limit_;
  int width_, height_;
  int originX_, originY_;
  int mirrorsX_, mirrorsY_, stepX_, stepY_;
  int copies_;  // mirrorsX x mirrorsY, when both are positive
  bool single_;
  unsigned readStride_, background_, top_;
  unsigned valueScale_, valueFill_;
  bool text_;
  bool allOnSurface_;
};

}  // namespace zentrova
