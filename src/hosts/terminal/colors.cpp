#include "hosts/terminal/colors.h"

#include <climits>

namespace zentrova::hosts {

namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The VGA's text colours in the terminal's order.
constexpr uint32_t kBasic16[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                   0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                   0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

int Red(uint32_t rgb) {
  return (rgb >> 16) & 0xFF;
}
int Green(uint32_t rgb) {
  return (rgb >> 8) & 0xFF;
}
int Blue(uint32_t rgb) {
  return rgb & 0xFF;
}

// Squared distance, weighted by how strongly the eye tells the channels apart.
int Distance(uint32_t a, uint32_t b) {
  const int dr = Red(a) - Red(b);
  const int dg = Green(a) - Green(b);
  const int db = Blue(a) - Blue(b);
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The cube level nearest to a channel value.
int CubeStep(int v) {
  if (v < 48) return 0;
  if (v < 115) return 1;
  return (v - 35) / 40;
}

}  // namespace

uint32_t Palette256(int index) {
  index &= 0xFF;
  if (index < 16) return kBasic16[index];
  if (index < 232) {
    const int i = index - 16;
    return (static_cast<uint32_t>(kCubeLevels[i / 36]) << 16) |
           (static_cast<uint32_t>(kCubeLevels[(i / 6) % 6]) << 8) |
           static_cast<uint32_t>(kCubeLevels[i % 6]);
  }
  const uint32_t grey = 8 + 10 * static_cast<uint32_t>(index - 232);
  return (grey << 16) | (grey << 8) | grey;
}

int Nearest256(uint32_t rgb) {
  // The distance is a sum over the channels, so the nearest corner of the cube is the nearest
  // level in each channel; the grey ramp may still be nearer.
  int best = 16 + 36 * CubeStep(Red(rgb)) + 6 * CubeStep(Green(rgb)) + CubeStep(Blue(rgb));
  int bestDistance = Distance(rgb, Palette256(best));
  for (int index = 232; index < 256; ++index) {
    const int d = Distance(rgb, Palette256(index));
    if (d < bestDistance) {
      bestDistance = d;
      best = index;
    }
  }
  return best;
}

int Nearest16(uint32_t rgb) {
  int best = 0;
  int bestDistance = INT_MAX;
  for (int i = 0; i < 16; ++i) {
    const int d = Distance(rgb, kBasic16[i]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

TermColor ReduceColor(uint32_t rgb, ColorDepth depth) {
  switch (depth) {
    case ColorDepth::kTrue:
      return kRgbFlag | (rgb & 0xFFFFFF);
    case ColorDepth::k256:
      return static_cast<TermColor>(Nearest256(rgb));
    case ColorDepth::k16:
      break;
  }
  return static_cast<TermColor>(Nearest16(rgb));
}

}  // namespace zentrova::hosts
