// What changed between two frames, and the window painted only there: the areas found, a
// property test that painting only the damage gives the same window as painting it whole, and
// the same through the window's painter as frames come between its paints, and in the page's
// canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "hosts/shared/canvas.h"
#include "hosts/shared/damage.h"
#include "hosts/shared/frame_painter.h"
#include "hosts/web/page_canvas.h"

namespace zentrova::hosts {
namespace {

// A mode 13h frame with every pixel 128 and every attribute entry 0. Entry 16 is the border's, so
// the border shows DAC entry 0, which no pixel uses: a change to that DAC entry must damage the
// border and nothing else.
std::unique_ptr<pc::Frame> Graphics() {
  auto frame = std::make_unique<pc::Frame>();
  frame->graphics = true;
  frame->mode = 0x13;
  frame->width = 320;
  frame->height = 200;
  frame->pixels.fill(128);
  // DAC components have six bits, hence the mask with 63.
  for (int i = 0; i < 768; ++i) frame->dac[i] = static_cast<uint8_t>((i * 7) & 63);
  for (int i = 0; i < 17; ++i) frame->attributes[i] = 0;
  return frame;
}

// A text frame whose cells all show character 0xDB in colour 7 on 0. Fifty rows take 8-line glyphs
// and 25 rows 16-line ones, so both are 400 lines high. The attribute table maps each colour to
// the DAC entry of the same number, which lets a test reach a colour through either table.
std::unique_ptr<pc::Frame> Text(int columns = 80, int rows = 25) {
  auto frame = std::make_unique<pc::Frame>();
  frame->graphics = false;
  frame->mode = 3;
  frame->width = columns;
  frame->height = rows;
  frame->glyphHeight = rows == 50 ? 8 : 16;
  for (int i = 0; i < 768; ++i) frame->dac[i] = static_cast<uint8_t>((i * 5) & 63);
  for (int i = 0; i < 17; ++i) frame->attributes[i] = static_cast<uint8_t>(i);
  // Arbitrary but repeatable bit patterns. Even 0xDB is not a solid block here, so a glyph painted
  // at the wrong place or scale shows as a mismatch.
  for (size_t i = 0; i < frame->font.size(); ++i) frame->font[i] = static_cast<uint8_t>(i * 37);
  // Each cell is a character byte followed by its attribute byte, hence the step of two.
  for (size_t i = 0; i < frame->text.size(); i += 2) {
    frame->text[i] = 0xDB;
    frame->text[i + 1] = 0x07;
  }
  frame->cursorVisible = false;
  return frame;
}

// Runs the finder on a fresh Damage. The blink phases matter only to text frames, so graphics
// tests leave them at their defaults.
Damage Find(const pc::Frame& before, const pc::Frame& after, BlinkPhase beforePhase = {},
            BlinkPhase afterPhase = {}) {
  Damage damage;
  FindDamage(before, beforePhase, after, afterPhase, damage);
  return damage;
}

// Puts areas in order of row, then column, so the tests do not depend on the order in which the
// finder reports them.
std::vector<Rect> Sorted(std::vector<Rect> rects) {
  std::sort(rects.begin(), rects.end(),
            [](const Rect& a, const Rect& b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
  return rects;
}

// Tiles are 8 pixels square, but the areas reported are cut to the pixels that changed inside
// them. Each case alters a copy of one frame and lists the areas, in frame pixels, that must come
// out.
TEST(WindowDamage, Mode13hPixelsAndColoursGiveWhatChangedInTheirTiles) {
  struct Case {
    const char* name;
    void (*change)(pc::Frame&);
    std::vector<Rect> areas;
    bool border;
  };
  const Case cases[] = {
      {"nothing", [](pc::Frame&) {}, {}, false},
      {"one pixel", [](pc::Frame& f) { f.pixels[10 * 320 + 10] = 1; }, {{10, 10, 1, 1}}, false},
      {"a column of a step",
       [](pc::Frame& f) {
         // Rows 20 to 59 cross tile rows 2 to 7. The same single tile changes in each, so they
         // join into one area 40 pixels high.
         for (int y = 20; y < 60; ++y) f.pixels[y * 320 + 100] = 3;
       },
       {{100, 20, 1, 40}},
       false},
      {"two squares far apart stay two areas",
       [](pc::Frame& f) {
         f.pixels[0] = 1;
         f.pixels[199 * 320 + 319] = 1;
       },
       {{0, 0, 1, 1}, {319, 199, 1, 1}},
       false},
      {"a row across two tiles",
       [](pc::Frame& f) {
         // Pixels 6 and 7 lie in the first tile, 8 and 9 in the second; neighbouring tiles of a
         // row form one run, 4 pixels wide.
         for (int x = 6; x < 10; ++x) f.pixels[50 * 320 + x] = 2;
       },
       {{6, 50, 4, 1}},
       false},
      {"an L: the run of tiles below is wider, so it is an area of its own",
       [](pc::Frame& f) {
         // Tile row 0 has a run of one tile and tile row 1 a run of two, from x 0 to 8, so the
         // second area is 9 wide.
         f.pixels[0] = 1;
         f.pixels[8 * 320] = 1;
         f.pixels[8 * 320 + 8] = 1;
       },
       {{0, 0, 1, 1}, {0, 8, 9, 1}},
       false},
      {"a DAC entry repaints the pixels that show it",
       [](pc::Frame& f) {
         f.pixels[100 * 320 + 200] = 5;  // before and after
         // Three bytes an entry: this is the first component of entry 5, which only the pixel at
         // 200,100 shows.
         f.dac[3 * 5] ^= 1;
       },
       {{200, 100, 1, 1}},
       false},
      {"a DAC entry no pixel shows repaints nothing",
       [](pc::Frame& f) { f.dac[3 * 77 + 2] ^= 1; },
       {},
       false},
      {"a change of the DAC's unused top bits shows nothing",
       [](pc::Frame& f) { f.dac[3 * 128] ^= 0x40; },
       {},
       false},
      {"the border entry's colour", [](pc::Frame& f) { f.dac[0] ^= 1; }, {}, true},
      {"another border entry", [](pc::Frame& f) { f.attributes[16] = 9; }, {}, true},
  };
  for (const Case& c : cases) {
    auto before = Graphics();
    // Set before the copy is made, so that both frames hold the pixel and the DAC case sees a
    // change of colour alone.
    before->pixels[100 * 320 + 200] = 5;
    auto after = std::make_unique<pc::Frame>(*before);
    c.change(*after);
    const Damage damage = Find(*before, *after);
    EXPECT_FALSE(damage.whole) << c.name;
    EXPECT_EQ(damage.border, c.border) << c.name;
    EXPECT_EQ(Sorted(damage.areas), Sorted(c.areas)) << c.name;
  }
}

TEST(WindowDamage, ManyScatteredChangesBecomeOneBandPerTileRow) {
  auto before = Graphics();
  auto after = std::make_unique<pc::Frame>(*before);
  // A pixel in every other tile of every other tile row: 500 areas as they are.
  for (int y = 0; y < 200; y += 8) {
    // Even tile rows start at x 0 and end at 304, odd ones start at 8 and end at 312: 20 pixels in
    // each of 25 tile rows.
    for (int x = (y / 8) % 2 * 8; x < 320; x += 16) after->pixels[y * 320 + x] = 1;
  }
  const Damage damage = Find(*before, *after);
  ASSERT_EQ(damage.areas.size(), 25u);  // one a tile row, cut to its changed pixel row
  for (const Rect& r : damage.areas) {
    EXPECT_EQ(r.y % 8, 0);
    EXPECT_EQ(r.h, 1);
    EXPECT_EQ(r.x, r.y / 8 % 2 ? 8 : 0);
    EXPECT_EQ(r.w, 305);  // to the last changed pixel, at 304 or 312
  }
}

// These changes can alter the size or look of any cell, so the finder gives up on areas and asks
// for a full repaint. One changed row of one glyph is enough.
TEST(WindowDamage, ModeSizeAndFontChangesAreWhole) {
  const struct {
    const char* name;
    void (*change)(pc::Frame&);
  } cases[] = {
      {"mode", [](pc::Frame& f) { f.mode = 1; }},
      {"columns", [](pc::Frame& f) { f.width = 40; }},
      {"rows and glyphs",
       [](pc::Frame& f) {
         f.height = 50;
         f.glyphHeight = 8;
       }},
      {"one glyph", [](pc::Frame& f) { f.font[0xDB * 16 + 3] ^= 1; }},
      {"graphics",
       [](pc::Frame& f) {
         f.graphics = true;
         f.mode = 0x13;
       }},
  };
  for (const auto& c : cases) {
    auto before = Text();
    auto after = std::make_unique<pc::Frame>(*before);
    c.change(*after);
    EXPECT_TRUE(Find(*before, *after).whole) << c.name;
  }
}

// In text mode the areas count cells, not pixels. The phase's first flag is the cursor's and the
// second the blinking characters'. Each case starts from a screen with one blinking cell, a block
// of four cells in colour 2 and a cursor position at column 7 of row 20, so the expected areas
// name exactly the cells that look different.
TEST(WindowDamage, TextCellsAttributesBlinkAndCursor) {
  constexpr BlinkPhase kOn{true, true};
  constexpr BlinkPhase kCursorOff{false, true};
  constexpr BlinkPhase kCharactersOff{true, false};
  struct Case {
    const char* name;
    void (*change)(pc::Frame&);
    BlinkPhase before, after;
    std::vector<Rect> areas;
  };
  const Case cases[] = {
      {"a character",
       [](pc::Frame& f) { f.text[2 * (3 * 80 + 5)] = 'A'; },
       kOn,
       kOn,
       {{5, 3, 1, 1}}},
      {"an attribute",
       [](pc::Frame& f) { f.text[2 * (24 * 80 + 79) + 1] = 0x17; },
       kOn,
       kOn,
       {{79, 24, 1, 1}}},
      {"an attribute-table entry: the cells that show it",
       [](pc::Frame& f) { f.attributes[2] = 40; },
       kOn,
       kOn,
       {{10, 1, 2, 2}}},
      {"the DAC entry behind a colour",
       [](pc::Frame& f) { f.dac[3 * 2 + 1] ^= 1; },
       kOn,
       kOn,
       {{10, 1, 2, 2}}},
      {"the blink phase: only blinking cells",
       [](pc::Frame&) {},
       kOn,
       kCharactersOff,
       {{0, 10, 1, 1}}},
      {"blinking off: the cell's background brightens",
       [](pc::Frame& f) { f.blink = false; },
       kOn,
       kOn,
       {{0, 10, 1, 1}}},
      {"the cursor's phase",
       [](pc::Frame& f) { f.cursorVisible = true; },
       kCursorOff,
       kOn,
       {{7, 20, 1, 1}}},
      {"the cursor moves",
       [](pc::Frame& f) {
         // The cell the cursor leaves must be repainted as well as the one it enters: columns 7
         // and 8 give one area two cells wide.
         f.cursorVisible = true;
         f.cursorColumn = 8;
       },
       kOn,
       kOn,
       {{7, 20, 2, 1}}},
  };
  for (const Case& c : cases) {
    auto before = Text();
    // 0x8E is blink bit 0x80, background 0 and foreground 14. With blinking off, the top bit
    // belongs to the background, which becomes 8.
    before->text[2 * (10 * 80 + 0) + 1] = 0x8E;  // blinks, background 0 (8 with blinking off)
    // Gives colour 8 its own look: DAC entry 63 starts with 189 * 5 & 63 = 49, against 0 for entry
    // 0, so the background does change when blinking goes off.
    before->attributes[8] = 63;
    // These four cells alone use colour 2, so a change to its table or DAC entry must give the
    // area at 10,1 of 2 by 2 cells.
    for (int row = 1; row < 3; ++row) {
      for (int column = 10; column < 12; ++column) before->text[2 * (row * 80 + column) + 1] = 0x02;
    }
    before->cursorColumn = 7;
    before->cursorRow = 20;
    auto after = std::make_unique<pc::Frame>(*before);
    // Where a case shows the cursor, it shows in the frame before as well.
    c.change(*after);
    // Without this, the frame before would show no cursor to remove, and the move would give
    // column 8 alone.
    if (after->cursorVisible) before->cursorVisible = true;
    const Damage damage = Find(*before, *after, c.before, c.after);
    EXPECT_FALSE(damage.whole) << c.name;
    EXPECT_EQ(Sorted(damage.areas), Sorted(c.areas)) << c.name;
  }
}

// A random change of the kind the program makes: pixels or cells, DAC and attribute entries,
// the border, blinking and the cursor.
void Mutate(pc::Frame& frame, BlinkPhase& phase, std::mt19937& random) {
  // Taken straight from the generator, whose sequence the C++ standard fixes, while the results of
  // its distributions differ between libraries. A failing step thus repeats everywhere.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Three of the six outcomes draw a line, so half the changes are small and local; the others can
  // touch cells all over the screen.
  switch (pick(6)) {
    case 0:
    case 1:
    case 2: {  // a square's step: a short line somewhere
      const bool across = pick(2) == 0;
      const int length = 1 + pick(30);
      const uint8_t value = static_cast<uint8_t>(pick(256));
      if (frame.graphics) {
        const int x = pick(320);
        const int y = pick(200);
        for (int i = 0; i < length; ++i) {
          // Clamped at the edge, so a line that would run out writes its last pixel again instead
          // of wrapping into the next row.
          const int px = across ? std::min(x + i, 319) : x;
          const int py = across ? y : std::min(y + i, 199);
          frame.pixels[py * 320 + px] = value;
        }
      } else {
        const int column = pick(frame.width);
        const int row = pick(frame.height);
        for (int i = 0; i < length; ++i) {
          const int c = across ? std::min(column + i, frame.width - 1) : column;
          const int r = across ? row : std::min(row + i, frame.height - 1);
          // Chooses for each cell whether the character or its attribute takes the value.
          frame.text[2 * (r * frame.width + c) + pick(2)] = value;
        }
      }
      break;
    }
    case 3:
      frame.dac[pick(768)] = static_cast<uint8_t>(pick(64));
      break;
    case 4:
      frame.attributes[pick(17)] = static_cast<uint8_t>(pick(256));
      break;
    case 5:
      phase = {pick(2) == 0, pick(2) == 0};
      frame.blink = pick(4) != 0;
      frame.cursorVisible = pick(2) == 0;
      // May equal the width, one column past the last, so a cursor off the screen is tried too.
      frame.cursorColumn = pick(frame.width + 1);
      frame.cursorRow = pick(frame.height);
      break;
  }
}

// The picture of 320 or 720 pixels scaled by the shared mapping, pixel by pixel.
std::vector<uint32_t> Reference(const pc::Frame& frame, BlinkPhase phase, int width, int height,
                                const PictureLayout& layout) {
  // The picture is first rendered at its own size and then scaled here with plain loops, giving
  // the canvas's faster paths something independent to be measured against. Only the layout and
  // the mapping's weights are shared with them.
  const PictureSize size = PictureSizeOf(frame);
  std::vector<uint32_t> picture(static_cast<size_t>(size.width) * size.height);
  RenderPicture(frame, phase, picture.data(), size.width);
  // What lies outside the border rectangle stays opaque black.
  std::vector<uint32_t> out(static_cast<size_t>(width) * height, 0xFF000000u);
  const Rect& b = layout.border;
  const Rect& p = layout.picture;
  // Fills the whole border rectangle, including its middle; the picture is written over it
  // afterwards, so this order matters.
  for (int y = b.y; y < b.y + b.h; ++y) {
    for (int x = b.x; x < b.x + b.w; ++x) out[y * width + x] = BorderColor(frame);
  }
  const PictureMap map = MapPicture(GridOf(frame), p.w, p.h);
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      double sum[3] = {0, 0, 0};
      // Output row y draws on the taps from start[y] up to, but not including, start[y + 1], and
      // columns work alike. One output pixel thus sums every source pixel in the product of the
      // two ranges.
      for (int r = map.rows.start[y]; r < map.rows.start[y + 1]; ++r) {
        for (int c = map.columns.start[x]; c < map.columns.start[x + 1]; ++c) {
          const uint32_t pixel =
              picture[map.rows.taps[r].source * size.width + map.columns.taps[c].source];
          // Each weight is in 256ths, so two full weights multiply to 65536 and the division
          // brings the sum back to 0 to 255.
          const double weight = map.rows.taps[r].weight * map.columns.taps[c].weight / 65536.0;
          for (int k = 0; k < 3; ++k) sum[k] += weight * ((pixel >> (16 - 8 * k)) & 0xFF);
        }
      }
      uint32_t color = 0xFF000000u;
      for (int k = 0; k < 3; ++k) {
        // Rounded once, after all taps are summed; the canvas has to match this to the last bit,
        // as the comparison allows no tolerance.
        color |= static_cast<uint32_t>(std::lround(sum[k])) << (16 - 8 * k);
      }
      out[(p.y + y) * width + p.x + x] = color;
    }
  }
  return out;
}

// Counts differing pixels. Both buffers must be the same size, since the first one's length bounds
// the loop.
int Mismatches(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// Rectangles are half open: one at x 10 with width 1 holds column 10 and not 11.
bool Inside(int x, int y, const std::vector<Rect>& rects) {
  return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
  });
}

// Each case paints once whole, then applies 30 rounds of random changes, painting only the damage
// onto the same buffer. An area missed in one round leaves stale pixels that the comparison with
// the reference catches. The sizes cover enlarging, uneven scales and reduction, where one output
// pixel can mix neighbouring cells or tiles and the damage must reach further than the source
// area.
TEST(WindowCanvas, PaintingOnlyTheDamageEqualsPaintingWhole) {
  struct Case {
    const char* name;
    bool graphics;
    int columns, rows;
    int width, height;
    bool integerScale;
  };
  const Case cases[] = {
      {"13h at 2x", true, 0, 0, 640, 480, false},
      {"13h at an odd size", true, 0, 0, 803, 517, false},
      {"13h smaller than the frame", true, 0, 0, 161, 121, false},
      {"13h integer, not quite 4:3", true, 0, 0, 700, 500, true},
      {"80x25 at an odd size", false, 80, 25, 1001, 733, false},
      {"80x25 reduced, the glyphs whole", false, 80, 25, 703, 527, false},
      {"80x25 reduced below the glyphs, rows too", false, 80, 25, 500, 375, false},
      {"40x25 reduced below the glyphs", false, 40, 25, 300, 225, false},
      {"40x25", false, 40, 25, 640, 480, false},
      {"80x50, integer", false, 80, 50, 1500, 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded afresh for each case, so a case gives the same changes whichever cases run before it.
    std::mt19937 random(12345);
    auto frame = c.graphics ? Graphics() : Text(c.columns, c.rows);
    BlinkPhase phase;
    Canvas canvas;
    // Arrange answers whether the layout changed: true the first time, false for the same
    // arguments again.
    ASSERT_TRUE(canvas.Arrange(c.width, c.height, GridOf(*frame), c.integerScale));
    EXPECT_FALSE(canvas.Arrange(c.width, c.height, GridOf(*frame), c.integerScale));
    // The filler's top byte is not 0xFF as in every reference pixel, so any pixel left unpainted
    // counts as a mismatch.
    std::vector<uint32_t> window(static_cast<size_t>(c.width) * c.height, 0x12345678u);
    canvas.PaintWhole(*frame, phase, window.data(), c.width);
    ASSERT_EQ(Mismatches(window, Reference(*frame, phase, c.width, c.height, canvas.layout())), 0);
    for (int step = 0; step < 30; ++step) {
      auto next = std::make_unique<pc::Frame>(*frame);
      BlinkPhase nextPhase = phase;
      for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) Mutate(*next, nextPhase, random);
      Damage damage;
      FindDamage(*frame, phase, *next, nextPhase, damage);
      std::vector<Rect> painted;
      // Kept from before the paint, as the canvas writes over the window in place.
      const std::vector<uint32_t> shown = window;
      canvas.PaintDamage(*next, nextPhase, damage, window.data(), c.width, painted);
      const auto expected = Reference(*next, nextPhase, c.width, c.height, canvas.layout());
      ASSERT_EQ(Mismatches(window, expected), 0) << "step " << step;
      // Only the painted rectangles are sent: every pixel that changed must lie in one.
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          const size_t i = static_cast<size_t>(y) * c.width + x;
          if (shown[i] != expected[i]) {
            ASSERT_TRUE(Inside(x, y, painted)) << x << "," << y;
          }
        }
      }
      // The next round builds on this frame and on the window as just painted, so the steps test a
      // long chain of partial paints.
      frame = std::move(next);
      phase = nextPhase;
    }
  }
}

// The painter as the window drives it: none, one or several frames taken between refreshes,
// the same frame again, the blink phase moving on, mode switches, a new output of another size
// with nothing on it. After each refresh the output is the latest frame painted whole at the
// latest phase, and every pixel that changed lies in what the painter says it painted.
TEST(WindowPainter, TheOutputIsTheLatestFrameWhateverCameBetweenRefreshes) {
  std::mt19937 random(2024);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  FramePainter painter(false);
  auto incoming = std::make_unique<pc::Frame>();
  auto source = Text();
  int width = 803;
  int height = 517;
  std::vector<uint32_t> output(static_cast<size_t>(width) * height, 0x12345678u);
  int64_t now = 0;
  BlinkPhase phase;
  // Before any frame has been taken there is nothing to paint and nothing to show.
  EXPECT_FALSE(painter.Due());
  EXPECT_EQ(painter.Latest(), nullptr);
  for (int step = 0; step < 200; ++step) {
    SCOPED_TRACE(step);
    // Moves on by 0 to 299 milliseconds, in microseconds, so some steps keep the blink phase and
    // others pass a change of it.
    now += 1000 * pick(300);
    // A quarter of the steps bring no frame; the others bring one to three, of which only the last
    // may show.
    const int taken = pick(4) == 0 ? 0 : 1 + pick(3);
    for (int i = 0; i < taken; ++i) {
      if (pick(25) == 0) source = source->graphics ? Text(pick(2) ? 80 : 40, 25) : Graphics();
      // Zero changes are possible, which hands over the same picture again. The phase Mutate
      // writes here is not used: the painter takes its phase from the time.
      for (int n = pick(3); n > 0; --n) Mutate(*source, phase, random);
      *incoming = *source;
      // The loop writes through incoming again on its next round, so Take has to leave a frame in
      // it, one whose old contents no longer matter.
      painter.Take(incoming, now);
    }
    // Without a new frame only the time has moved, and the painter must still notice that blinking
    // cells or the cursor have to change.
    if (taken == 0) painter.Tick(now);
    if (pick(20) == 0) {  // the window resized: a new surface, holding nothing of the old
      width = 160 + pick(1200);
      height = 120 + pick(900);
      output.assign(static_cast<size_t>(width) * height, 0x12345678u);
      painter.PaintWholeNext();
    }
    // Copied after a possible resize, so it always has the output's present size.
    const std::vector<uint32_t> before = output;
    if (painter.Due()) {
      // The list of rectangles is checked only for a partial paint; after a whole one every pixel
      // counts as painted.
      if (painter.Paint(width, height, output.data(), width) && !painter.paintedWhole()) {
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * width + x;
            if (before[at] != output[at]) {
              ASSERT_TRUE(Inside(x, y, painter.painted())) << x << "," << y;
            }
          }
        }
      }
      // Follows a due paint whether or not Paint drew anything, and leaves the painter with
      // nothing pending, as the next check expects.
      painter.Presented();
    }
    ASSERT_TRUE(painter.Still());
    ASSERT_NE(painter.Latest(), nullptr);
    Canvas whole;
    whole.Arrange(width, height, GridOf(*source), false);
    std::vector<uint32_t> expected(output.size());
    // Painted from scratch by a new canvas at the phase of this moment, so the expected output
    // owes nothing to the painter's history of frames taken, skipped or painted.
    whole.PaintWhole(*source, BlinkPhaseAt(now), expected.data(), width);
    ASSERT_EQ(Mismatches(output, expected), 0);
  }
}

// The page's canvas converts only what the change finder names, and what it holds is always the
// latest frame converted whole.
TEST(PageCanvasDamage, PaintingOnlyTheDamageEqualsPaintingWhole) {
  struct Case {
    const char* name;
    bool graphics;
    int columns, rows;
    int viewWidth, viewHeight;  // the canvas's box; 0: not known yet
  };
  const Case cases[] = {
      {"13h", true, 0, 0, 1280, 960},
      {"13h, no box yet", true, 0, 0, 0, 0},
      {"80x25 at its own size", false, 80, 25, 800, 600},
      {"80x25 reduced, the glyphs whole", false, 80, 25, 659, 1000},
      {"80x25 reduced below the glyphs, rows too", false, 80, 25, 500, 300},
      {"40x25 reduced below the glyphs", false, 40, 25, 300, 225},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(4321);
    auto frame = c.graphics ? Graphics() : Text(c.columns, c.rows);
    BlinkPhase phase;
    PageCanvas canvas;
    // The box is set before the first paint, since the canvas's size depends on it.
    canvas.SetView(c.viewWidth, c.viewHeight);
    canvas.Paint(*frame, phase);
    const PictureSize size = canvas.size();
    const uint64_t whole = static_cast<uint64_t>(size.width) * size.height;
    // The counter adds up converted pixels over the canvas's life; after one whole paint it equals
    // the picture's area.
    ASSERT_EQ(canvas.converted(), whole);
    // One pixel, or one cell, changed: converted again is its tile or its cell's share.
    {
      auto next = std::make_unique<pc::Frame>(*frame);
      if (c.graphics) {
        // Pixel 128 becomes 129, whose DAC entry starts with 387 * 7 & 63 = 21 instead of 0, so
        // the change is visible.
        next->pixels[100 * 320 + 100] ^= 1;
      } else {
        next->text[2 * (3 * c.columns + 5)] ^= 1;
      }
      Damage damage;
      FindDamage(*frame, phase, *next, phase, damage);
      const uint64_t before = canvas.converted();
      EXPECT_TRUE(canvas.PaintDamage(*next, phase, damage));
      // A cell is a two-thousandth of an 80x25 screen and a thousandth of a 40x25 one, so a
      // hundredth leaves room for areas widened by scaling, yet fails if a whole paint slips in.
      EXPECT_LE(canvas.converted() - before, whole / 100);
      // Guards against passing the limit above by converting nothing.
      EXPECT_GT(canvas.converted() - before, 0u);
      frame = std::move(next);
    }
    for (int step = 0; step < 40; ++step) {
      auto next = std::make_unique<pc::Frame>(*frame);
      BlinkPhase nextPhase = phase;
      for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) Mutate(*next, nextPhase, random);
      Damage damage;
      FindDamage(*frame, phase, *next, nextPhase, damage);
      // The result is not checked here, because random changes may alter nothing that shows.
      canvas.PaintDamage(*next, nextPhase, damage);
      // A new canvas with the same box converts the frame whole and serves as the reference, so
      // this compares the two ways of painting, not the scaling itself.
      PageCanvas fresh;
      fresh.SetView(c.viewWidth, c.viewHeight);
      fresh.Paint(*next, nextPhase);
      ASSERT_EQ(canvas.size(), fresh.size()) << "step " << step;
      // Compared inside ASSERT_TRUE, so a failure names the step without printing the pixel
      // buffers.
      ASSERT_TRUE(canvas.rgba() == fresh.rgba()) << "step " << step;
      frame = std::move(next);
      phase = nextPhase;
    }
  }
}

}  // namespace
}  // namespace zentrova::hosts
