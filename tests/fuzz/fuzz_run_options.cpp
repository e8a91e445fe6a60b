// The modern options: any arguments (split at NUL bytes) parsed, or refused with a message.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/common/run_options.h"

using namespace zentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"zentrova", ""};
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  hosts::RunOptions options;
  std::string error;
  const bool ok =
      hosts::ParseRunOptions(static_cast<int>(argv.size()), argv.data(), options, error);
  // A refusal always names what was wrong; an accepted line never carries a message.
  if (ok != error.empty()) std::abort();
  if (ok && options.runFor && !(std::isfinite(*options.runFor) && *options.runFor >= 0))
    std::abort();
  return 0;
}
