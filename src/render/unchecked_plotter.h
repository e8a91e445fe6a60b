#pragma once
// Private to render/: the plotter BatchPlotter::Plot hands a batch that needs no per-cell checks.
// Only the files that call Plot include it.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "render/mixing.h"

namespace zentrova {

// The plotter of BatchPlotter::Plot for a batch that needs no checks: a plotted cell costs one
// read, one lookup and the stores of its copies.
template <bool text, bool single>
class UncheckedPlotter {
 public:
  using Line = BatchPlotter::Line;
  // Copy k of a cell whose first copy has row part r = (row - 1) * width and column part
  // c = column - 1 lies at rowSign[k] * r + columnSign[k] * c + constant[k].
  static constexpr int kMaxCopies = BatchPlotter::kMaxUncheckedCopies;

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
        // Where the copies of the first cell (column and row 1, c = r = 0) lie.
        const int column = MirrorCopy(1, i, batch.stepX_) - 1;
        for (int j = 1; j <= batch.mirrorsY_; ++j, ++k) {
          const int row = MirrorCopy(1, j, batch.stepY_) - 1;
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
    unsigned color = read[offset * kStride];
    color = color > kTop ? background : color;
    return table[color];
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
