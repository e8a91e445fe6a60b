// The configuration file: any bytes read into the settings.
#include "settings/config.h"
#include "tests/fuzz/fuzz_support.h"

using namespace zentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Machine m;
  fuzz::WriteFile(fuzz::WorkFolder() / "zentrova.uco", data, size);
  LoadConfiguration(m.state);
  return 0;
}
