// The colour slot file: any bytes, any slot number, loaded into the palette.
#include <memory>

#include "display/color_slots.h"
#include "tests/fuzz/fuzz_support.h"

using namespace zentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The PC and the state are large: off the stack.
  const auto machine = std::make_unique<fuzz::Machine>();
  fuzz::Machine& m = *machine;
  fuzz::WriteFile(fuzz::WorkFolder() / "zentrova.vga", data + 2, size - 2);
  const bool text = data[0] & 0x80;
  m.pc.SetVideoMode(text ? 3 : 0x13);
  m.state.scene.videoMode = static_cast<int16_t>(text ? 3 : 0x13);
  m.state.scene.colorSlot = static_cast<int16_t>(((data[0] & 0x7F) << 8 | data[1]) - 64);
  LoadColorSlot(m.state, true);
  return 0;
}
