/*
 * Describes the BIOS video modes as fixed data. DescribeMode gives the geometry, while DefaultDac
 * and DefaultAttributes fill the two tables that turn a colour number into 6-bit red, green and
 * blue. Those two have to agree: outside mode 13h the attribute table points into the 64-colour
 * layout that DefaultDac writes.
 */
#include "pc/mode_tables.h"

#include <cstring>

namespace zentrova::pc {

ModeInfo DescribeMode(int mode) {
  switch (mode) {
    case 0x00:
    case 0x01:
      return {true, false, 40, 25, 40, 25};
    case 0x02:
    case 0x03:
    case 0x07:
      return {true, false, 80, 25, 80, 25};
    case 0x04:
    case 0x05:
    case 0x0D:
    case 0x13:
      return {true, true, 320, 200, 40, 25};
    case 0x06:
    case 0x0E:
      return {true, true, 640, 200, 80, 25};
    case 0x0F:
    case 0x10:
      return {true, true, 640, 350, 80, 25};
    case 0x11:
    case 0x12:
      return {true, true, 640, 480, 80, 30};
    default:
      // An unlisted mode comes back with known false and every size zero.
      return {};
  }
}

void DefaultDac(int mode, uint8_t dac[768]) {
  std::memset(dac, 0, 768);
  auto set = [&](int i, int r, int g, int b) {
    dac[3 * i] = static_cast<uint8_t>(r);
    dac[3 * i + 1] = static_cast<uint8_t>(g);
    dac[3 * i + 2] = static_cast<uint8_t>(b);
  };
  // Bits 0 to 2 add 42 to blue, green and red, bits 3 to 5 add 21: entry 0x14 has bits 2 and 4
  // set, which gives (42, 21, 0), brown.
  if (mode != 0x13) {
    // The 64 colours of the rgbRGB scheme; the attribute table picks 16 of them.
    for (int i = 0; i < 64; ++i) {
      set(i, ((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21, ((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21,
          (i & 1) * 42 + ((i >> 3) & 1) * 21);
    }
    return;
  }
  // The 256-colour default: 16 standard colours, 16 greys, then 24 hues in 9 intensity and
  // saturation groups.
  for (int i = 0; i < 16; ++i) {
    const int bright = ((i >> 3) & 1) * 21;
    int g = ((i >> 1) & 1) * 42 + bright;
    if (i == 6) g = 21;  // brown, not dark yellow
    set(i, ((i >> 2) & 1) * 42 + bright, g, (i & 1) * 42 + bright);
  }
  static constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) set(16 + i, kGreys[i], kGreys[i], kGreys[i]);
  static constexpr int kLevels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // The hue circle as level indices of red, green and blue.
  static constexpr int kHues[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  // The groups fill entries 32 to 247; 248 to 255 stay black from the memset. Group 1, hue 0 lands
  // in entry 56 as (31, 31, 63).
  for (int group = 0; group < 9; ++group) {
    for (int h = 0; h < 24; ++h) {
      const int* level = kLevels[group];
      set(32 + group * 24 + h, level[kHues[h][0]], level[kHues[h][1]], level[kHues[h][2]]);
    }
  }
}

void DefaultAttributes(int mode, uint8_t table[17]) {
  for (int i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(i);
  table[16] = 0;
  if (mode == 0x13) return;
  // Colour 6 takes the brown entry; 8 to 15 take 0x38 to 0x3F, where every component has its 21
  // added.
  table[6] = 0x14;
  for (int i = 8; i < 16; ++i) table[i] = static_cast<uint8_t>(0x38 + (i - 8));
}

}  // namespace zentrova::pc
