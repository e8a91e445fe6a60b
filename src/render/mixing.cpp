#include "render/mixing.h"

#include <algorithm>
#include <array>
#include <bit>

#include "render/plot_queue.h"

namespace zentrova {

namespace {

// Colour numbers of the non-empty sets of `count` squares: by size, then by the lexicographic
// order of the ascending member lists. Bit k-1 of a set stands for square k.
template <int count>
struct SetNumbering {
  static constexpr int kSets = 1 << count;
  std::array<uint8_t, kSets> colourOfSet{};  // 0 for the empty set
  std::array<uint8_t, kSets> setOfColour{};  // colour 1..kSets-1

  constexpr SetNumbering() {
    // Between sets of one size, the lowest square in which they differ decides: the set that
    // holds it comes first.
    auto before = [](unsigned a, unsigned b) {
      const unsigned differ = a ^ b;
      return (a & differ & (~differ + 1)) != 0;
    };
    int first = 1;
    for (int size = 1; size <= count; ++size) {
      for (unsigned set = 1; set < kSets; ++set) {
        if (std::popcount(set) != size) continue;
        int rank = 0;
        for (unsigned other = 1; other < kSets; ++other) {
          if (std::popcount(other) == size && before(other, set)) ++rank;
        }
        colourOfSet[set] = static_cast<uint8_t>(first + rank);
        setOfColour[first + rank] = static_cast<uint8_t>(set);
      }
      int sets = 0;
      for (unsigned set = 1; set < kSets; ++set) sets += std::popcount(set) == size;
      first += sets;
    }
  }
};

constexpr SetNumbering<kSquareCount> kGraphicsSets{};
constexpr SetNumbering<4> kTextSets{};

static_assert(kGraphicsSets.colourOfSet[0b11] == 8 && kGraphicsSets.colourOfSet[0b1000001] == 13 &&
              kGraphicsSets.colourOfSet[0b110] == 14 &&
              kGraphicsSets.colourOfSet[0b1111110] == 126);
static_assert(kTextSets.colourOfSet[0b0110] == 8 && kTextSets.colourOfSet[0b1110] == 14);

constexpr uint8_t kGraphicsBackground = 128;

}  // namespace

uint8_t GraphicsColorOfSet(unsigned members) {
  members &= (1u << kSquareCount) - 1;
  return members == 0 ? kGraphicsBackground : kGraphicsSets.colourOfSet[members];
}

uint8_t TextColorOfSet(unsigned members) {
  return kTextSets.colourOfSet[members & 0xF];
}

unsigned GraphicsSetOfColor(uint8_t colour) {
  return colour >= 1 && colour <= 127 ? kGraphicsSets.setOfColour[colour] : 0;
}

unsigned TextSetOfColor(uint8_t colour) {
  return colour >= 1 && colour <= 15 ? kTextSets.setOfColour[colour] : 0;
}

void BuildMixingTables(MixingTables& mix) {
  for (int square = 0; square < 4; ++square) {
    const unsigned bit = 1u << square;
    for (int c = 0; c < kTextBlock; ++c) {
      const unsigned set = TextSetOfColor(static_cast<uint8_t>(c));
      const int at = square * kTextBlock + c;
      mix.textCover[at] = TextColorOfSet(set | bit);
      mix.textUncover[at] = (set & bit) != 0 ? TextColorOfSet(set & ~bit) : 0;
    }
  }
  for (int square = 0; square < kSquareCount; ++square) {
    const unsigned bit = 1u << square;
    for (int c = 0; c < kGraphicsBlock; ++c) {
      const unsigned set = GraphicsSetOfColor(static_cast<uint8_t>(c));
      const int at = square * kGraphicsBlock + c;
      mix.graphicsCover[at] = GraphicsColorOfSet(set | bit);
      mix.graphicsUncover[at] = (set & bit) != 0 ? GraphicsColorOfSet(set & ~bit) : 0;
    }
  }
}

BatchPlotter::BatchPlotter(State& s) : s_(s) {
  const Square& q = s.square();
  const Scene& sc = s.scene;
  const bool text = s.TextMode();
  addresses_ = s.queue.addresses.data();
  values_ = s.queue.values.data();
  count_ = std::clamp<int>(sc.plotCount, 0, kPlotQueueSize);
  limit_ = QueueLimit(s);
  width_ = std::max<int>(sc.screenWidth, 0);
  height_ = std::max<int>(sc.screenHeight, 0);
  const int cells = SurfaceCells(s);
  if (width_ > 0 && width_ * height_ > cells) height_ = cells / width_;
  originX_ = q.originX;
  originY_ = q.originY;
  mirrorsX_ = sc.mirrorsX;
  mirrorsY_ = sc.mirrorsY;
  stepX_ = q.stepX;
  stepY_ = q.stepY;
  single_ = mirrorsX_ == 1 && mirrorsY_ == 1;
  copies_ = mirrorsX_ > 0 && mirrorsY_ > 0 ? mirrorsX_ * mirrorsY_ : 0;
  read_ = text ? s.pc.TextMemory() + 1 : s.pc.GraphicsMemory();
  readStride_ = text ? 2 : 1;
  top_ = text ? 15 : 129;
  background_ = text ? (sc.winter == '1' ? 15 : 0) : kGraphicsBackground;
  const int base = q.colorBase;
  const int size = text ? static_cast<int>(s.mix.textCover.size())
                        : static_cast<int>(s.mix.graphicsCover.size());
  if (base < 0 || base + static_cast<int>(top_) >= size) {
    cover_ = uncover_ = nullptr;
  } else if (text) {
    cover_ = s.mix.textCover.data() + base;
    uncover_ = s.mix.textUncover.data() + base;
  } else {
    cover_ = s.mix.graphicsCover.data() + base;
    uncover_ = s.mix.graphicsUncover.data() + base;
  }
  valueScale_ = text ? 256 : 1;
  valueFill_ = text ? kFullBlock : 0;
  text_ = text;
  allOnSurface_ = count_ == 0;
}

bool BatchPlotter::Clear(const Box& box, int cells) const {
  if (cover_ == nullptr || copies_ < 1 || cells < 0) return false;
  if (copies_ > UncheckedPlotter<false, false>::kMaxCopies) return false;
  if (static_cast<int64_t>(cells) * copies_ > limit_ - count_) return false;
  if (box.left > box.right || box.top > box.bottom) return false;
  if (single_) {
    return box.left + originX_ >= 1 && box.right + originX_ <= width_ && box.top + originY_ >= 1 &&
           box.bottom + originY_ <= height_;
  }
  // Copy i spans columns shift + left .. shift + right when odd, shift + 1 - right ..
  // shift + 1 - left when even.
  auto fits = [](int low, int high, int mirrors, int step, int size) {
    for (int i = 1; i <= mirrors; ++i) {
      const int shift = (i >> 1) * step;
      const int first = (i & 1) != 0 ? shift + low : shift + 1 - high;
      const int last = (i & 1) != 0 ? shift + high : shift + 1 - low;
      if (first < 1 || last > size) return false;
    }
    return true;
  };
  return fits(box.left + originX_, box.right + originX_, mirrorsX_, stepX_, width_) &&
         fits(box.top + originY_, box.bottom + originY_, mirrorsY_, stepY_, height_);
}

void BatchPlotter::FlushEarly() {
  allOnSurface_ = false;
  s_.scene.plotCount = static_cast<int16_t>(count_);
  FlushPlotQueue(s_);
  count_ = 0;
}

void PlotCover(State& s, int x, int y) {
  BatchPlotter(s).Cover(x, y);
}

void PlotUncover(State& s, int x, int y) {
  BatchPlotter(s).Uncover(x, y);
}

void PlotMirrored(State& s, int x, int y, int originX, int originY, uint8_t colour) {
  BatchPlotter(s).Mirrored(x, y, originX, originY, colour);
}

}  // namespace zentrova
