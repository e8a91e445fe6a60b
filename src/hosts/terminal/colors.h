#pragma once
// The colours a terminal can show: 24-bit where it takes them, else the nearest of its 256 or
// of its 16.

#include <cstdint>

namespace zentrova::hosts {

enum class ColorDepth { k16, k256, kTrue };

// A colour as the terminal is told it: with kTrue 0x01RRGGBB (the flag keeps black apart from
// index 0), otherwise a palette index.
using TermColor = uint32_t;
inline constexpr TermColor kRgbFlag = 0x01000000;

// 0xRRGGBB of entry `index` of the 256-colour palette (16 to 255 are the same on every terminal
// that has them; 0 to 15 are given as the VGA shows them).
uint32_t Palette256(int index);
// The nearest of entries 16 to 255: the basic 16 are left out, terminals set them as they like.
int Nearest256(uint32_t rgb);
// The nearest of the 16 basic colours, in the terminal's order (1 red, 4 blue; 8 to 15 bright),
// measured against the VGA's values, which the Linux console uses as they are.
int Nearest16(uint32_t rgb);
TermColor ReduceColor(uint32_t rgb, ColorDepth depth);

}  // namespace zentrova::hosts
