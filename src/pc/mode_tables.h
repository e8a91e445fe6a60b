#pragma once
// What the BIOS knows of each video mode: its kind and size, and the DAC and attribute table a
// mode set loads.

#include <cstdint>

namespace zentrova::pc {

// Geometry of a BIOS mode: text or graphics, and its size (pixels for graphics, cells for text).
struct ModeInfo {
  bool known = false;
  bool graphics = false;
  int width = 0;
  int height = 0;
  int columns = 0;  // the character grid
  int rows = 0;
};
ModeInfo DescribeMode(int mode);

// The DAC and attribute table that a mode set loads.
void DefaultDac(int mode, uint8_t dac[768]);
void DefaultAttributes(int mode, uint8_t table[17]);

}  // namespace zentrova::pc
