// Backdrop pictures: any bytes load into the text or the graphics surface and save again.
#include <memory>

#include "render/pictures.h"
#include "tests/fuzz/fuzz_support.h"

using namespace zentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool text = data[0] & 1;
  const fuzz::InWorkFolder here;
  // The PC and the state are large: off the stack.
  const auto machine = std::make_unique<fuzz::Machine>();
  fuzz::Machine& m = *machine;
  fuzz::WriteFile(fuzz::WorkFolder() / (text ? "zent16.kgf" : "zent256.kgf"), data + 1, size - 1);
  const int mode = text ? 3 : 0x13;
  m.pc.SetVideoMode(mode);
  m.state.scene.videoMode = static_cast<int16_t>(mode);
  m.state.scene.screenWidth = static_cast<int16_t>(text ? 80 : 320);
  m.state.scene.screenHeight = static_cast<int16_t>(text ? 25 : 200);
  if (text) {
    LoadTextPicture(m.state);
    SaveTextPicture(m.state);
    LoadTextPicture(m.state);
  } else {
    LoadGraphicsPicture(m.state);
    SaveGraphicsPicture(m.state);
    LoadGraphicsPicture(m.state);
  }
  return 0;
}
