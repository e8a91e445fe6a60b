#include "hosts/terminal/colors.h"

#include <climits>

namespace zentrova::hosts {

namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The VGA's text colours in the terminal's order.
constexpr uint32_t kBasic16[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                   0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                   0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

int Red(uint32_t rgb) { return (rgb >> 16) & 0xFF; }
int Green(uint32_t rgb) { return (rgb >> 8) & 0xFF; }
int Blue(uint32_t rgb) { return rgb & 0xFF; }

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
  // The nearest cube corner by channel is not always the nearest by weighted distance: try the
  // neighbours of the per-channel pick, and the grey ramp.
  const int r = CubeStep(Red(rgb));
  const int g = CubeStep(Green(rgb));
  const int b = CubeStep(Blue(rgb));
  int best = 16;
  int bestDistance = INT_MAX;
  auto consider = [&](int index) {
    const int d = Distance(rgb, Palette256(index));
    if (d < bestDistance) {
      bestDistance = d;
      best = index;
    }
  };
  for (int dr = -1; dr <= 1; ++dr) {
    for (int dg = -1; dg <= 1; ++dg) {
      for (int db = -1; db <= 1; ++db) {
        const int cr = r + dr, cg = g + dg, cb = b + db;
        if (cr < 0 || cr > 5 || cg < 0 || cg > 5 || cb < 0 || cb > 5) continue;
        consider(16 + 36 * cr + 6 * cg + cb);
      }
    }
  }
  for (int index = 232; index < 256; ++index) consider(index);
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
