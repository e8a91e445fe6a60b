// The key script: any text parsed into steps, or refused with a message.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/shared/key_script.h"

using namespace zentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  std::vector<hosts::ScriptStep> steps;
  std::string error;
  const bool ok = hosts::ParseKeyScript(script, steps, error);
  if (ok == !error.empty()) std::abort();
  // A pause the host's clock cannot add up (negative, infinite, not a number) is refused.
  for (const hosts::ScriptStep& step : steps) {
    if (step.kind == hosts::ScriptStep::Kind::kPause &&
        !(std::isfinite(step.seconds) && step.seconds >= 0)) {
      std::abort();
    }
  }
  return 0;
}
