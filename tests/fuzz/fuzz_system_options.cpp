// The system's own options: any arguments (split at NUL bytes) parsed into the settings.
#include <string>
#include <vector>

#include <memory>

#include "shell/options.h"
#include "tests/fuzz/fuzz_support.h"

using namespace zentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{(fuzz::WorkFolder() / "zentrova").string()};
  args.emplace_back();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  // The PC and the state are large: off the stack.
  const auto machine = std::make_unique<fuzz::Machine>();
  fuzz::Machine& m = *machine;
  try {
    ParseOptions(m.state, static_cast<int>(argv.size()), argv.data());
  } catch (const pc::RunEnded&) {
    // The option help waits for a key that never comes: the run ends there.
  }
  return 0;
}
