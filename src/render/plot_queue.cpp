#include "render/plot_queue.h"

#include <algorithm>
#include <cstring>

namespace zentrova {

void FlushPlotQueue(State& s) {
  const bool text = s.TextMode();
  if (text || s.scene.waitRetrace != 0) s.pc.WaitRetrace();
  const int count = std::clamp<int>(s.scene.plotCount, 0, kPlotQueueSize);
  const uint16_t* addresses = s.queue.addresses.data();
  const uint16_t* values = s.queue.values.data();
  if (text) {
    uint8_t* memory = s.pc.TextMemory();
    for (int i = 0; i < count; ++i) {
      // Entries queued in mode 13h must not land past the text frame buffer.
      if (addresses[i] >= 16384) continue;
      uint8_t* cell = memory + 2 * addresses[i];
      cell[0] = static_cast<uint8_t>(values[i]);
      cell[1] = static_cast<uint8_t>(values[i] >> 8);
    }
  } else {
    uint8_t* memory = s.pc.GraphicsMemory();
    for (int i = 0; i < count; ++i) memory[addresses[i]] = static_cast<uint8_t>(values[i]);
  }
  s.scene.plotCount = 0;
}

void ClearScreen(State& s) {
  s.pc.WaitRetrace();
  const bool winter = s.scene.winter == '1';
  if (!s.TextMode()) {
    std::memset(s.pc.GraphicsMemory(), winter ? 129 : 128, 64000);
    return;
  }
  uint8_t* memory = s.pc.TextMemory();
  const int cells = SurfaceCells(s);
  const uint8_t attribute = winter ? 0x0F : 0x00;
  for (int i = 0; i < cells; ++i) {
    memory[2 * i] = kFullBlock;
    memory[2 * i + 1] = attribute;
  }
}

uint8_t ReadCell(const State& s, uint16_t offset) {
  if (offset >= SurfaceCells(s)) return 0;
  return s.TextMode() ? s.pc.TextMemory()[2 * offset + 1] : s.pc.GraphicsMemory()[offset];
}

void WriteCell(State& s, uint16_t offset, uint8_t colour) {
  if (offset >= SurfaceCells(s)) return;
  if (s.TextMode()) {
    uint8_t* cell = s.pc.TextMemory() + 2 * offset;
    cell[0] = kFullBlock;
    cell[1] = colour;
  } else {
    s.pc.GraphicsMemory()[offset] = colour;
  }
}

}  // namespace zentrova
