// The modern options: any arguments (split at NUL bytes) parsed, or refused with a message.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "hosts/shared/run_options.h"
#include "tests/fuzz/fuzz_support.h"

using namespace zentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::CommandLine line("zentrova", data, size);
  hosts::RunOptions options;
  std::string error;
  const bool ok = app::ParseProgramOptions(line.argc(), line.argv.data(), options, error);
  // A refusal always names what was wrong; an accepted line never carries a message.
  if (ok != error.empty()) std::abort();
  if (ok && options.runFor && !(std::isfinite(*options.runFor) && *options.runFor >= 0))
    std::abort();
  return 0;
}
