// The scene slot file: any bytes restored by Alt+F R in a graphics or a text mode, on the whole
// program. Whatever the record holds, the scene on screen keeps the layout's limits.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_system.h"
#include "hosts/shared/key_script.h"
#include "scene/layout.h"
#include "tests/fuzz/fuzz_support.h"

using namespace zentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kModes[] = {"vsG", "vsD", "vsQ", "vsS"};
  const std::filesystem::path& folder = fuzz::WorkFolder();
  // Each input starts from no configuration: the last run's exit must not steer this one.
  std::filesystem::remove(folder / "zentrova.uco");
  fuzz::WriteFile(folder / "zentrova.sld", data + 1, size - 1);

  hosts::RunOptions options;
  options.seed = 1;
  options.dataDir = folder.string();
  options.systemArgs = {"zentrova", kModes[data[0] & 3]};
  std::vector<hosts::ScriptStep> script;
  std::string error;
  if (!hosts::ParseKeyScript("alt+f r +0.2 esc", script, error)) std::abort();
  hosts::HeadlessHost host(script, std::nullopt);
  app::Session session = app::MakeSession(host, options);
  hosts::RunStats stats;
  app::RunSession(session, host, options, stats);
  if (LayoutExceedsLimits(*session.state)) std::abort();
  return 0;
}
