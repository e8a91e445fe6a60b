// The picture editor's keys: any sequence of them in the graphics editor or the text editor of
// each text mode (paint, erase, move past every edge, clear, save, load, colour choice,
// lettering). The first byte picks the mode, each further byte a key; the run ends when the
// keys are used up. Whatever was typed, what was saved loads again.
#include <memory>

#include "pc/scan_codes.h"
#include "render/editor.h"
#include "render/pictures.h"
#include "tests/fuzz/fuzz_support.h"

using namespace zentrova;

namespace {

struct Mode {
  int bios;
  int width, height;
  char letter;
};
constexpr Mode kModes[] = {
    {0x13, 320, 200, 'G'}, {3, 80, 25, 'S'}, {3, 80, 50, 'D'}, {1, 40, 25, 'Q'}};

pc::KeyPair KeyOf(uint8_t byte) {
  using namespace pc::scan;
  static const pc::KeyPair kKeys[] = {
      {13, kEnter}, {27, kEsc}, {' ', kSpace}, {'c', 46}, {'s', 31},  {'l', 38},  {'o', 24},
      {'x', 45},    {0, kLeft}, {0, kRight},   {0, kUp},  {0, kDown}, {0, kHome}, {0, 59}};
  constexpr int kNamed = sizeof kKeys / sizeof kKeys[0];
  // Arrows come most often, so that the cursor reaches the edges.
  if (byte < 128) return kKeys[8 + byte % 4];
  if (byte < 128 + 10 * 4) return {static_cast<uint8_t>('0' + byte % 10), 0};
  return kKeys[byte % kNamed];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Mode& mode = kModes[data[0] & 3];
  const bool text = mode.bios != 0x13;
  const fuzz::InWorkFolder here;
  std::filesystem::remove(fuzz::WorkFolder() / (text ? "zent16.kgf" : "zent256.kgf"));
  const auto machine = std::make_unique<fuzz::Machine>();
  fuzz::Machine& m = *machine;
  m.pc.SetVideoMode(mode.bios);
  Scene& sc = m.state.scene;
  sc.videoMode = static_cast<int16_t>(mode.bios);
  sc.modeLetter = mode.letter;
  sc.screenWidth = static_cast<int16_t>(mode.width);
  sc.screenHeight = static_cast<int16_t>(mode.height);
  std::vector<pc::KeyPair> keys;
  for (size_t i = 1; i < size; ++i) keys.push_back(KeyOf(data[i]));
  m.host.SetKeys(keys);
  try {
    text ? EditTextPicture(m.state) : EditGraphicsPicture(m.state);
  } catch (const pc::RunEnded&) {
    // The keys ran out inside the editor.
  }
  text ? LoadTextPicture(m.state) : LoadGraphicsPicture(m.state);
  return 0;
}
