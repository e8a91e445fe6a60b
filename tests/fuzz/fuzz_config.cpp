// The configuration file: any bytes read into the settings.
#include <memory>

#include "settings/config.h"
#include "tests/fuzz/fuzz_support.h"

using namespace zentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The PC and the state are large: off the stack.
  const auto machine = std::make_unique<fuzz::Machine>();
  fuzz::Machine& m = *machine;
  fuzz::WriteFile(fuzz::WorkFolder() / "zentrova.uco", data, size);
  LoadConfiguration(m.state);
  return 0;
}
