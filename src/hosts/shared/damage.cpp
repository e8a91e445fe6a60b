#include "hosts/shared/damage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "hosts/shared/cell_diff.h"

namespace zentrova::hosts {

namespace {

constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsHeight = 200;
constexpr int kTileColumns = kGraphicsWidth / kDamageTile;
constexpr int kTileRows = kGraphicsHeight / kDamageTile;

// Changed units (tiles or cells) of one frame, row after row.
struct Grid {
  int columns = 0;
  int rows = 0;
  std::array<uint8_t, 80 * 50> changed{};
  uint8_t& at(int column, int row) { return changed[row * columns + column]; }
};

bool SameGeometry(const pc::Frame& a, const pc::Frame& b) {
  if (a.graphics != b.graphics || a.mode != b.mode || a.width != b.width || a.height != b.height) {
    return false;
  }
  return a.graphics || (a.glyphHeight == b.glyphHeight && a.font == b.font);
}

std::array<uint32_t, 256> Colors(const pc::Frame& frame) {
  std::array<uint32_t, 256> colors;
  for (int i = 0; i < 256; ++i) colors[i] = DacColor(frame, i);
  return colors;
}

// DAC entries that show another colour.
struct Recoloured {
  std::array<bool, 256> entry{};
  bool any = false;
};

uint64_t Word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The bits of `a` and `b` that differ, 8 pixels at once (a tile is one word).
uint64_t Differs(const uint8_t* a, const uint8_t* b) {
  return Word(a) ^ Word(b);
}

static_assert(kDamageTile == 8, "a tile row is compared as one 64-bit word");
static_assert(kGraphicsHeight % kDamageTile == 0);

// The first and the last of the 8 pixels whose bits differ in `bits` (not 0), in memory order.
int LowByte(uint64_t bits) {
  return std::endian::native == std::endian::little ? std::countr_zero(bits) / 8
                                                    : std::countl_zero(bits) / 8;
}
int HighByte(uint64_t bits) {
  return std::endian::native == std::endian::little ? 7 - std::countl_zero(bits) / 8
                                                    : 7 - std::countr_zero(bits) / 8;
}

void FindPixelChanges(const pc::Frame& before, const pc::Frame& after, Grid& grid,
                      Recoloured& recoloured) {
  grid.columns = kTileColumns;
  grid.rows = kTileRows;
  if (before.dac != after.dac) {
    const auto colorsBefore = Colors(before);
    const auto colorsAfter = Colors(after);
    for (int i = 0; i < 256; ++i) {
      recoloured.entry[i] = colorsBefore[i] != colorsAfter[i];
      recoloured.any = recoloured.any || recoloured.entry[i];
    }
  }
  for (int band = 0; band < kTileRows; ++band) {
    // The differing bits of each tile, gathered over its rows (a loop the compiler vectorises).
    std::array<uint64_t, kTileColumns> bits{};
    for (int y = band * kDamageTile; y < (band + 1) * kDamageTile; ++y) {
      const uint8_t* a = before.pixels.data() + y * kGraphicsWidth;
      const uint8_t* b = after.pixels.data() + y * kGraphicsWidth;
      for (int tile = 0; tile < kTileColumns; ++tile) {
        bits[tile] |= Differs(a + tile * kDamageTile, b + tile * kDamageTile);
      }
    }
    uint8_t* changed = &grid.at(0, band);
    for (int tile = 0; tile < kTileColumns; ++tile) changed[tile] = bits[tile] != 0;
    if (!recoloured.any) continue;
    for (int y = band * kDamageTile; y < (band + 1) * kDamageTile; ++y) {
      const uint8_t* b = after.pixels.data() + y * kGraphicsWidth;
      for (int tile = 0; tile < kTileColumns; ++tile) {
        for (int i = 0; !changed[tile] && i < kDamageTile; ++i) {
          changed[tile] = recoloured.entry[b[tile * kDamageTile + i]];
        }
      }
    }
  }
}

// How one text cell looks: its glyph, its two colours, the cursor over it.
struct CellLook {
  uint8_t character = 0;
  bool cursor = false;
  uint32_t foreground = 0;
  uint32_t background = 0;
  bool operator==(const CellLook&) const = default;
};

class TextLooks {
 public:
  TextLooks(const pc::Frame& frame, BlinkPhase phase, int columns)
      : frame_(frame), colors_(Colors(frame)), phase_(phase), columns_(columns) {}

  CellLook At(int column, int row) const {
    const size_t cell = static_cast<size_t>(row) * columns_ + column;
    const uint8_t character = frame_.text[2 * cell];
    const uint8_t attribute = frame_.text[2 * cell + 1];
    const uint32_t background =
        colors_[frame_.attributes[(attribute >> 4) & (frame_.blink ? 0x07 : 0x0F)]];
    const bool hidden = frame_.blink && (attribute & 0x80) && !phase_.charactersOn;
    const uint32_t foreground = hidden ? background : colors_[frame_.attributes[attribute & 0x0F]];
    const bool cursor = frame_.cursorVisible && phase_.cursorOn && column == frame_.cursorColumn &&
                        row == frame_.cursorRow;
    return {character, cursor, foreground, background};
  }

 private:
  const pc::Frame& frame_;
  const std::array<uint32_t, 256> colors_;
  const BlinkPhase phase_;
  const int columns_;
};

void FindCellChanges(const pc::Frame& before, BlinkPhase beforePhase, const pc::Frame& after,
                     BlinkPhase afterPhase, Grid& grid) {
  // The same bounds as the picture: at most 80 columns and the cells the text memory holds.
  grid.columns = std::clamp(after.width, 1, 80);
  grid.rows = std::clamp(after.height, 0, static_cast<int>(after.text.size() / 2) / grid.columns);
  const TextLooks was(before, beforePhase, grid.columns);
  const TextLooks is(after, afterPhase, grid.columns);
  std::array<CellLook, 80 * 50> looksBefore;
  std::array<CellLook, 80 * 50> looksAfter;
  const size_t cells = static_cast<size_t>(grid.columns) * grid.rows;
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      looksBefore[row * grid.columns + column] = was.At(column, row);
      looksAfter[row * grid.columns + column] = is.At(column, row);
    }
  }
  std::vector<CellRun> runs;
  DiffCells<CellLook>(std::span(looksBefore.data(), cells), std::span(looksAfter.data(), cells),
                      grid.columns, grid.rows, runs);
  for (const CellRun& run : runs) {
    std::fill_n(&grid.at(run.column, run.row), run.length, uint8_t{1});
  }
}

// The smallest rectangle in `area` that holds every changed pixel: a step changes a line of
// pixels, and the window scales whatever is sent many times over.
Rect Trim(const pc::Frame& before, const pc::Frame& after, const Recoloured& recoloured,
          Rect area) {
  int left = area.x + area.w;
  int right = area.x;
  int top = area.y + area.h;
  int bottom = area.y;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const uint8_t* a = before.pixels.data() + y * kGraphicsWidth;
    const uint8_t* b = after.pixels.data() + y * kGraphicsWidth;
    int first = area.x + area.w;
    int last = area.x - 1;
    if (recoloured.any) {
      for (int x = area.x; x < area.x + area.w; ++x) {
        if (a[x] == b[x] && !recoloured.entry[b[x]]) continue;
        first = std::min(first, x);
        last = x;
      }
    } else {
      // Areas are whole tiles: a word at a time, the changed bytes found from the bits.
      for (int x = area.x; x < area.x + area.w; x += kDamageTile) {
        const uint64_t bits = Differs(a + x, b + x);
        if (bits == 0) continue;
        if (last < area.x) first = x + LowByte(bits);
        last = x + HighByte(bits);
      }
    }
    if (first > last) continue;
    left = std::min(left, first);
    right = std::max(right, last + 1);
    top = std::min(top, y);
    bottom = y + 1;
  }
  if (left >= right) return {};
  return {left, top, right - left, bottom - top};
}

// Runs of changed units in each row; a run with the same ends as one in the row above extends
// it downwards.
void CollectAreas(const Grid& grid, std::vector<Rect>& areas) {
  std::vector<size_t> above;  // areas that reach the row above
  std::vector<size_t> reaching;
  for (int row = 0; row < grid.rows; ++row) {
    reaching.clear();
    const uint8_t* changed = grid.changed.data() + row * grid.columns;
    for (int column = 0; column < grid.columns;) {
      if (!changed[column]) {
        ++column;
        continue;
      }
      const int start = column;
      while (column < grid.columns && changed[column]) ++column;
      const int width = column - start;
      const auto extended = std::find_if(above.begin(), above.end(), [&](size_t i) {
        return areas[i].x == start && areas[i].w == width;
      });
      if (extended != above.end()) {
        ++areas[*extended].h;
        reaching.push_back(*extended);
      } else {
        areas.push_back({start, row, width, 1});
        reaching.push_back(areas.size() - 1);
      }
    }
    std::swap(above, reaching);
  }
}

// One band per row over its first to last changed unit, joined downwards where they match.
void CollectBands(const Grid& grid, std::vector<Rect>& areas) {
  areas.clear();
  for (int row = 0; row < grid.rows; ++row) {
    const uint8_t* changed = grid.changed.data() + row * grid.columns;
    const uint8_t* end = changed + grid.columns;
    const uint8_t* first = std::find(changed, end, 1);
    if (first == end) continue;
    const uint8_t* last = end - 1;
    while (!*last) --last;
    const Rect band{static_cast<int>(first - changed), row, static_cast<int>(last - first) + 1, 1};
    if (!areas.empty() && areas.back().x == band.x && areas.back().w == band.w &&
        areas.back().y + areas.back().h == row) {
      ++areas.back().h;
    } else {
      areas.push_back(band);
    }
  }
}

}  // namespace

void FindDamage(const pc::Frame& before, BlinkPhase beforePhase, const pc::Frame& after,
                BlinkPhase afterPhase, Damage& damage) {
  damage.whole = false;
  damage.border = false;
  damage.areas.clear();
  if (!SameGeometry(before, after)) {
    damage.whole = true;
    return;
  }
  damage.border = BorderColor(before) != BorderColor(after);
  Grid grid;
  Recoloured recoloured;
  const bool tiles = after.graphics;
  if (after.graphics) {
    // Other graphics modes are not emulated: they show black whatever they hold.
    if (after.mode != 0x13 || after.width != kGraphicsWidth || after.height != kGraphicsHeight) {
      return;
    }
    FindPixelChanges(before, after, grid, recoloured);
  } else {
    FindCellChanges(before, beforePhase, after, afterPhase, grid);
  }
  CollectAreas(grid, damage.areas);
  if (damage.areas.size() > static_cast<size_t>(kMaxDamageAreas)) CollectBands(grid, damage.areas);
  if (tiles) {
    for (Rect& area : damage.areas) {
      area = Trim(
          before, after, recoloured,
          {area.x * kDamageTile, area.y * kDamageTile, area.w * kDamageTile, area.h * kDamageTile});
    }
  }
}

}  // namespace zentrova::hosts
