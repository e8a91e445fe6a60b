#pragma once
// Mirrored plotting and colour mixing: a cell's colour names the exact set of squares over it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "render/plot_queue.h"
#include "state/color_sets.h"
#include "state/state.h"

namespace zentrova {

// The current square now covers (or no longer covers) courtyard cell (x, y).
void PlotCover(State& s, int x, int y);
void PlotUncover(State& s, int x, int y);
// Queues the colour at the courtyard cell (x, y) shifted by the origin and at every mirror copy.
void PlotMirrored(State& s, int x, int y, int originX, int originY, uint8_t colour);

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
  void Mirrored(int x, int y, uint8_t colour) { Queue(x + originX_, y + originY_, colour); }
  void Mirrored(int x, int y, int originX, int originY, uint8_t colour) {
    Queue(x + originX, y + originY, colour);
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
  // Runs walk(plotter) with a plotter whose Cover and Uncover skip every per-cell check when that
  // cannot change what is queued: the box and all its mirror copies lie on the surface, the
  // square's tables are known and `cells` plots with all their copies fit in the queue (so no
  // early flush falls inside the batch). Otherwise walk(*this). The walk must plot only cells of
  // the box, at most `cells` of them.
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
  void Queue(int px, int py, uint8_t colour) {
    const auto value = static_cast<uint16_t>(colour * valueScale_ + valueFill_);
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
    // Copy i (from 1) of a row of cells: odd copies shifted, even ones mirrored in their pair.
    int oddColumn = px, evenColumn = stepX_ + 1 - px;
    for (int i = 0; i < mirrorsX_; ++i) {
      const int column = (i & 1) == 0 ? oddColumn : evenColumn;
      if ((i & 1) != 0) oddColumn += stepX_, evenColumn += stepX_;
      if (static_cast<unsigned>(column - 1) >= width) continue;
      int oddRow = py, evenRow = stepY_ + 1 - py;
      for (int j = 0; j < mirrorsY_; ++j) {
        const int row = (j & 1) == 0 ? oddRow : evenRow;
        if ((j & 1) != 0) oddRow += stepY_, evenRow += stepY_;
        if (static_cast<unsigned>(row - 1) >= height) continue;
        *address++ = static_cast<uint16_t>((row - 1) * width_ + (column - 1));
        *stored++ = value;
      }
    }
    count_ = static_cast<int>(address - addresses_);
  }

  void QueueEach(int px, int py, uint16_t value) {
    for (int i = 1; i <= mirrorsX_; ++i) {
      const int column = (i >> 1) * stepX_ + ((i & 1) != 0 ? px : 1 - px);
      if (static_cast<unsigned>(column - 1) >= static_cast<unsigned>(width_)) continue;
      for (int j = 1; j <= mirrorsY_; ++j) {
        const int row = (j >> 1) * stepY_ + ((j & 1) != 0 ? py : 1 - py);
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

// The plotter of BatchPlotter::Plot for a batch that needs no checks: a plotted cell costs one
// read, one lookup and the stores of its copies.
template <bool text, bool single>
class UncheckedPlotter {
 public:
  using Line = BatchPlotter::Line;
  // Copy k of a cell whose first copy has row part r = (row - 1) * width and column part
  // c = column - 1 lies at rowSign[k] * r + columnSign[k] * c + constant[k].
  static constexpr int kMaxCopies = 64;

  explicit UncheckedPlotter(BatchPlotter& batch)
      : batch_(batch),
        addresses_(batch.addresses_),
        values_(batch.values_),
        read_(batch.read_),
        count_(batch.count_),
        width_(batch.width_),
        rowBase_(batch.originY_ - 1),
        columnBase_(batch.originX_ - 1),
        copies_(batch.copies_) {
    if constexpr (text) {
      // Whole cell words, so that a plotted cell costs no shift and no merge.
      for (unsigned c = 0; c <= kTop; ++c) {
        coverWords_[c] = static_cast<uint16_t>(batch.cover_[c] << 8 | kFullBlock);
        uncoverWords_[c] = static_cast<uint16_t>(batch.uncover_[c] << 8 | kFullBlock);
      }
    }
    if constexpr (!single) {
      int k = 0;
      for (int i = 1; i <= batch.mirrorsX_; ++i) {
        // Odd copies are shifted, even ones reflected: column (i div 2) * stepX + 1 - px.
        const int column = (i >> 1) * batch.stepX_ - ((i & 1) != 0 ? 0 : 1);
        for (int j = 1; j <= batch.mirrorsY_; ++j, ++k) {
          const int row = (j >> 1) * batch.stepY_ - ((j & 1) != 0 ? 0 : 1);
          constant_[k] = static_cast<uint16_t>(row * width_ + column);
          rowSign_[k] = (j & 1) != 0 ? 1 : -1;
          columnSign_[k] = (i & 1) != 0 ? 1 : -1;
        }
      }
    }
  }
  UncheckedPlotter(const UncheckedPlotter&) = delete;
  UncheckedPlotter& operator=(const UncheckedPlotter&) = delete;
  ~UncheckedPlotter() { batch_.count_ = count_; }

  void Edges(int n, Line gone, Line come) {
    const Entry* uncover = UncoverTable();
    const Entry* cover = CoverTable();
    const unsigned background = batch_.background_;
    if constexpr (single) {
      // The first copy is the only one: follow the offsets themselves.
      ptrdiff_t a = Row(gone.y) + Column(gone.x), b = Row(come.y) + Column(come.x);
      const ptrdiff_t stepA = gone.dy * width_ + gone.dx, stepB = come.dy * width_ + come.dx;
      const uint8_t* read = read_;
      uint16_t* __restrict address = addresses_ + count_;
      uint16_t* __restrict stored = values_ + count_;
      // Addresses first, in a loop of its own: it has no loads, so it runs in vector lanes; the
      // values then cost one read, one lookup and one store each.
      for (int k = 0; k < n; ++k) {
        address[2 * k] = static_cast<uint16_t>(a + k * stepA);
        address[2 * k + 1] = static_cast<uint16_t>(b + k * stepB);
      }
      for (int k = 0; k < n; ++k, a += stepA, b += stepB) {
        stored[2 * k] = Mixed(uncover, read, a, background);
        stored[2 * k + 1] = Mixed(cover, read, b, background);
      }
      count_ += 2 * n;
    } else {
      int rowA = Row(gone.y), columnA = Column(gone.x);
      int rowB = Row(come.y), columnB = Column(come.x);
      const int rowStepA = gone.dy * width_, rowStepB = come.dy * width_;
      for (int k = 0; k < n; ++k) {
        Copies(rowA, columnA, Mixed(uncover, read_, rowA + columnA, background));
        Copies(rowB, columnB, Mixed(cover, read_, rowB + columnB, background));
        rowA += rowStepA, columnA += gone.dx;
        rowB += rowStepB, columnB += come.dx;
      }
    }
  }

  void CoverLine(int n, Line line) {
    const Entry* cover = CoverTable();
    const unsigned background = batch_.background_;
    int row = Row(line.y), column = Column(line.x);
    const int rowStep = line.dy * width_;
    for (int k = 0; k < n; ++k, row += rowStep, column += line.dx) {
      Copies(row, column, Mixed(cover, read_, row + column, background));
    }
  }

 private:
  static constexpr int kStride = text ? 2 : 1;  // bytes a cell, read at its colour byte
  // The colours the tables know; any other colour (a foreign picture) counts as background.
  static constexpr unsigned kTop = text ? 15 : 129;

  // Queue value by old colour: the colour byte in mode 13h, the whole cell word in text.
  using Entry = std::conditional_t<text, uint16_t, uint8_t>;
  const Entry* CoverTable() const {
    if constexpr (text) {
      return coverWords_;
    } else {
      return batch_.cover_;
    }
  }
  const Entry* UncoverTable() const {
    if constexpr (text) {
      return uncoverWords_;
    } else {
      return batch_.uncover_;
    }
  }

  // The queue value for the cell at `offset`. (Tables expanded to every byte a cell may hold
  // would spare the range check, but filling them for each batch costs more than it saves.)
  static uint16_t Mixed(const Entry* table, const uint8_t* read, ptrdiff_t offset,
                        unsigned background) {
    unsigned colour = read[offset * kStride];
    colour = colour > kTop ? background : colour;
    return table[colour];
  }

  // Four 16-bit entries as they lie in memory (little-endian).
  static uint64_t Pack(uint64_t e0, uint64_t e1, uint64_t e2, uint64_t e3) {
    return (e0 & 0xFFFF) | (e1 & 0xFFFF) << 16 | (e2 & 0xFFFF) << 32 | (e3 & 0xFFFF) << 48;
  }

  // Row part (row - 1) * width and column part column - 1 of a courtyard cell's first copy.
  int Row(int y) const { return (y + rowBase_) * width_; }
  int Column(int x) const { return x + columnBase_; }

  void Copies(int r, int c, uint16_t value) {
    uint16_t* __restrict address = addresses_ + count_;
    uint16_t* __restrict stored = values_ + count_;
    if constexpr (single) {
      *address = static_cast<uint16_t>(r + c);
      *stored = value;
      ++count_;
    } else {
      // Only the low 16 bits matter (the sum lies on the surface), which lets this run in
      // 16-bit vector lanes.
      for (int k = 0; k < copies_; ++k) {
        address[k] = static_cast<uint16_t>(constant_[k] + rowSign_[k] * r + columnSign_[k] * c);
        stored[k] = value;
      }
      count_ += copies_;
    }
  }

  BatchPlotter& batch_;
  uint16_t* addresses_;
  uint16_t* values_;
  const uint8_t* read_;
  int count_;
  int width_, rowBase_, columnBase_;
  int copies_;
  uint16_t coverWords_[text ? kTop + 1 : 1];
  uint16_t uncoverWords_[text ? kTop + 1 : 1];
  uint16_t constant_[single ? 1 : kMaxCopies];
  int16_t rowSign_[single ? 1 : kMaxCopies];
  int16_t columnSign_[single ? 1 : kMaxCopies];
};

template <class Walk>
void BatchPlotter::Plot(const Box& box, int cells, Walk&& walk) {
  if (!Clear(box, cells)) {
    allOnSurface_ = false;
    walk(*this);
  } else if (text_) {
    if (single_) {
      UncheckedPlotter<true, true> plot(*this);
      walk(plot);
    } else {
      UncheckedPlotter<true, false> plot(*this);
      walk(plot);
    }
  } else if (single_) {
    UncheckedPlotter<false, true> plot(*this);
    walk(plot);
  } else {
    UncheckedPlotter<false, false> plot(*this);
    walk(plot);
  }
}

}  // namespace zentrova
