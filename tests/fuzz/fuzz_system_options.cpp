// The system's own options: any arguments (split at NUL bytes) parsed into the settings.
#include <string>
#include <vector>

#include <memory>

#include "shell/options.h"
#include "tests/fuzz/fuzz_support.h"

using namespace zentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::CommandLine line((fuzz::WorkFolder() / "zentrova").string(), data, size);
  // The PC and the state are large: off the stack.
  const auto machine = std::make_unique<fuzz::Machine>();
  fuzz::Machine& m = *machine;
  try {
    ParseOptions(m.state, line.argc(), line.argv.data());
  } catch (const pc::RunEnded&) {
    // The option help waits for a key that never comes: the run ends there.
  }
  return 0;
}
