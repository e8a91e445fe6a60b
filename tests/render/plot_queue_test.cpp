/*
 * Checks how queued cells reach the screen memory, in mode 13h and in text modes. QueuePlot
 * collects offsets and colours in the state, and FlushPlotQueue writes them in order and sets the
 * count back to zero; ClearScreen and WriteCell go to the surface without the queue. The clock of
 * the test machine stands still unless something waits, so a wait for the retrace shows as a jump
 * in its microseconds. Results are read through ReadCell or straight from video memory, where
 * bytes just past the visible cells serve as guards.
 */
#include "render/plot_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::Machine;
using testing::UseDisplay;

// 5 ms into frame 0: outside the retrace, so a wait moves the clock to the next frame.
constexpr int64_t kMidFrame = 5000;
// One frame of 70 Hz rounded up: 1000069 / 70 gives 14286, while plain division would give 14285,
// just short of the frame's end.
constexpr int64_t kNextRetrace = (1'000'000 + 69) / 70;

// A text mode waits whatever waitRetrace says; 13h waits only when it is set.
TEST(FlushPlotQueue, WaitsForTheRetraceInTextModesAndOnRequestIn13h) {
  struct Case {
    bool text;
    uint8_t waitRetrace;
    bool waits;
  } cases[] = {{true, 0, true}, {true, 1, true}, {false, 0, false}, {false, 1, true}};
  for (const Case& c : cases) {
    Machine m;
    UseDisplay(m, c.text);
    m.state.scene.waitRetrace = c.waitRetrace;
    m.host.SetMicros(kMidFrame);
    const auto before = testing::Surface(m);
    FlushPlotQueue(m.state);  // an empty queue still waits
    EXPECT_EQ(m.host.Micros(), c.waits ? kNextRetrace : kMidFrame) << c.text << int(c.waitRetrace);
    EXPECT_EQ(testing::Surface(m), before);
    EXPECT_EQ(m.state.scene.plotCount, 0);
  }
}

TEST(FlushPlotQueue, WritesEntriesInOrder) {
  for (bool text : {false, true}) {
    Machine m;
    UseDisplay(m, text);
    State& s = m.state;
    QueuePlot(s, 7, 3);
    QueuePlot(s, 8, 4);
    QueuePlot(s, 7, 9);  // the later value wins
    EXPECT_EQ(s.scene.plotCount, 3);
    FlushPlotQueue(s);
    EXPECT_EQ(s.scene.plotCount, 0);
    EXPECT_EQ(ReadCell(s, 7), 9);
    EXPECT_EQ(ReadCell(s, 8), 4);
    if (text) {
      // A text cell is two bytes, character then colour, so cell 7 lies at bytes 14 and 15.
      EXPECT_EQ(m.pc.TextMemory()[14], kFullBlock);
      EXPECT_EQ(m.pc.TextMemory()[15], 9);
      EXPECT_EQ(m.pc.TextMemory()[16], kFullBlock);
      // The queued word has the colour in its high byte and the block character in its low byte, 4
      // * 256 + 219 = 1243. It is still in the array after the flush, which resets only the count.
      EXPECT_EQ(s.queue.values[1], 4 * 256 + 219);
    } else {
      EXPECT_EQ(m.pc.GraphicsMemory()[7], 9);
    }
  }
}

TEST(QueuePlot, FlushesEarlyInsteadOfPassingTheCapacity) {
  for (bool text : {false, true}) {
    Machine m;
    UseDisplay(m, text);
    State& s = m.state;
    const int capacity = s.scene.plotCapacity;
    const int cells = text ? 2000 : 64000;
    // One entry more than the capacity: the last finds the queue full, forces the flush and then
    // stands alone in it.
    for (int i = 0; i <= capacity; ++i) {
      QueuePlot(s, static_cast<uint16_t>(i % cells), static_cast<uint8_t>(1 + i % 15));
      ASSERT_LE(s.scene.plotCount, capacity);
    }
    EXPECT_EQ(s.scene.plotCount, 1);  // the full queue went out before the last entry
    // The last index below the capacity that falls on cell 0. With 10000 entries on 2000 cells it
    // is 9999 / 2000 * 2000 = 8000, whose colour is 1 + 8000 % 15 = 6.
    const int lastAtZero = (capacity - 1) / cells * cells;  // written by the early flush
    EXPECT_EQ(ReadCell(s, 0), 1 + lastAtZero % 15);
    FlushPlotQueue(s);
    const int last = capacity % cells;
    EXPECT_EQ(ReadCell(s, static_cast<uint16_t>(last)), 1 + capacity % 15);
  }
  Machine m;  // a capacity above the arrays' size is held to it
  UseDisplay(m, false);
  m.state.scene.plotCapacity = 30000;
  for (int i = 0; i < 20000; ++i) QueuePlot(m.state, static_cast<uint16_t>(i), 1);
  EXPECT_LE(m.state.scene.plotCount, kPlotQueueSize);
}

TEST(QueuePlot, DropsOffsetsOffTheSurface) {
  Machine m;
  UseDisplay(m, true);  // 2000 cells of 80 x 25
  State& s = m.state;
  std::memset(m.pc.TextMemory() + 4000, 0x55, 100);
  QueuePlot(s, 2000, 7);
  QueuePlot(s, 65535, 7);
  EXPECT_EQ(s.scene.plotCount, 0);
  FlushPlotQueue(s);
  // Cell 2001 would be bytes 4002 and 4003, so the guards tell a stray direct write from a stray
  // queued one at byte 4000.
  WriteCell(s, 2001, 7);
  EXPECT_EQ(m.pc.TextMemory()[4000], 0x55);
  EXPECT_EQ(m.pc.TextMemory()[4003], 0x55);
  // Reading past the surface answers 0, not the 0x55 that lies in memory there.
  EXPECT_EQ(ReadCell(s, 2000), 0);

  UseDisplay(m, false);
  QueuePlot(s, 64000, 7);
  QueuePlot(s, 63999, 7);
  EXPECT_EQ(s.scene.plotCount, 1);
  FlushPlotQueue(s);
  EXPECT_EQ(m.pc.GraphicsMemory()[64000], 0);
  EXPECT_EQ(m.pc.GraphicsMemory()[63999], 7);
}

TEST(ClearScreen, FillsTheVisibleCellsWithBackgroundOrSnow) {
  struct Case {
    int mode, width, height;
    char winter;
    uint8_t colour;
    int cells;
  } cases[] = {
      {0x13, 320, 200, '0', 128, 64000}, {0x13, 320, 200, '1', 129, 64000},
      {3, 80, 25, '0', 0x00, 2000},      {3, 80, 25, '1', 0x0F, 2000},
      {3, 80, 50, '0', 0x00, 4000},      {1, 40, 25, '1', 0x0F, 1000},
  };
  for (const Case& c : cases) {
    Machine m;
    State& s = m.state;
    m.pc.SetVideoMode(c.mode);
    s.scene.videoMode = static_cast<int16_t>(c.mode);
    s.scene.screenWidth = static_cast<int16_t>(c.width);
    s.scene.screenHeight = static_cast<int16_t>(c.height);
    s.scene.winter = c.winter;
    // The pattern goes in after the mode is set and differs from every expected colour, so a cell
    // left out or a byte written too far shows up.
    std::memset(m.pc.GraphicsMemory(), 0x55, 65536);
    std::memset(m.pc.TextMemory(), 0x55, 32768);
    QueuePlot(s, 3, 5);
    m.host.SetMicros(kMidFrame);
    ClearScreen(s);
    EXPECT_EQ(m.host.Micros(), kNextRetrace);  // always after the retrace
    EXPECT_EQ(s.scene.plotCount, 1);           // the queue is not touched
    if (c.mode == 0x13) {
      const uint8_t* g = m.pc.GraphicsMemory();
      EXPECT_EQ(std::count(g, g + 64000, c.colour), 64000);
      EXPECT_EQ(g[64000], 0x55);
    } else {
      const uint8_t* t = m.pc.TextMemory();
      int filled = 0;
      // Mode 3 appears with 25 and with 50 rows, so the number of cells has to come from the width
      // and height, not from the mode.
      for (int i = 0; i < c.cells; ++i)
        filled += t[2 * i] == kFullBlock && t[2 * i + 1] == c.colour;
      EXPECT_EQ(filled, c.cells) << c.width << "x" << c.height;
      EXPECT_EQ(t[2 * c.cells], 0x55) << c.width << "x" << c.height;
    }
  }
}

}  // namespace
}  // namespace zentrova
