#include "render/plot_queue.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace zentrova {

namespace {

// `checked`: an entry may lie past the text frame buffer (queued in mode 13h, say) and is then
// dropped; otherwise the caller vouches for every offset.
template <bool checked>
void Flush(State& s) {
  const bool text = s.TextMode();
  if (text || s.scene.waitRetrace != 0) s.pc.WaitRetrace();
  const int count = std::clamp<int>(s.scene.plotCount, 0, kPlotQueueSize);
  const uint16_t* addresses = s.queue.addresses.data();
  const uint16_t* values = s.queue.values.data();
  int i = 0;
  if (text) {
    uint8_t* memory = s.pc.TextMemory();
    auto put = [&](size_t address, uint16_t word) {
      if (checked && address >= 16384) return;
      uint8_t* cell = memory + 2 * address;
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(cell, &word, 2);  // one store for the character and the attribute
      } else {
        cell[0] = static_cast<uint8_t>(word);
        cell[1] = static_cast<uint8_t>(word >> 8);
      }
    };
    if constexpr (std::endian::native == std::endian::little) {
      // As in mode 13h below: four entries of each array in one load.
      for (; i + 4 <= count; i += 4) {
        uint64_t a, v;
        std::memcpy(&a, addresses + i, 8);
        std::memcpy(&v, values + i, 8);
        for (int k = 0; k < 4; ++k, a >>= 16, v >>= 16) {
          put(a & 0xFFFF, static_cast<uint16_t>(v));
        }
      }
    }
    for (; i < count; ++i) put(addresses[i], values[i]);
  } else {
    uint8_t* memory = s.pc.GraphicsMemory();
    // Four entries at a time, each array read in one 64-bit load: the loads and the loop's own
    // count and test would otherwise cost as much as the stores.
    if constexpr (std::endian::native == std::endian::little) {
      for (; i + 4 <= count; i += 4) {
        uint64_t a, v;
        std::memcpy(&a, addresses + i, 8);
        std::memcpy(&v, values + i, 8);
        memory[a & 0xFFFF] = static_cast<uint8_t>(v);
        memory[a >> 16 & 0xFFFF] = static_cast<uint8_t>(v >> 16);
        memory[a >> 32 & 0xFFFF] = static_cast<uint8_t>(v >> 32);
        memory[a >> 48] = static_cast<uint8_t>(v >> 48);
      }
    }
    for (; i < count; ++i) memory[addresses[i]] = static_cast<uint8_t>(values[i]);
  }
  s.scene.plotCount = 0;
}

}  // namespace

void FlushPlotQueue(State& s) {
  Flush<true>(s);
}

void FlushPlotQueueOnSurface(State& s) {
  Flush<false>(s);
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
