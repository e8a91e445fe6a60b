// The page's program: the options come from the page's address (the page turns them into
// arguments, AddressArguments reads its words), the data folder is the one the page keeps in the
// browser's storage.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run_system.h"
#include "hosts/web/web_host.h"
#include "shell/startup.h"
#include "state/state.h"

int main(int argc, char** argv) {
  using namespace zentrova::hosts;
  using namespace zentrova::app;
  std::vector<std::string> args = AddressArguments({argv + (argc > 0 ? 1 : 0), argv + argc});
  args.insert(args.begin(), argc > 0 ? argv[0] : "zentrova");
  std::vector<const char*> argvOfPage;
  for (const std::string& arg : args) argvOfPage.push_back(arg.c_str());
  RunOptions options;
  std::string error;
  if (!ParseProgramOptions(static_cast<int>(argvOfPage.size()), argvOfPage.data(), options,
                           error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 2;
  }
  if (!options.frontEnd.empty()) {
    std::fprintf(stderr, "zentrova: the page has only the browser's host\n");
    return 2;
  }
  if (!options.journal.empty() || !options.replayPath.empty()) {
    std::fprintf(stderr, "zentrova: --journal and --replay: not on the page yet\n");
    return 2;
  }
  if (options.dataDir) {
    std::fprintf(stderr, "zentrova: --data-dir: the page keeps its files in %s\n", kWebDataFolder);
    return 2;
  }
  // The pictures live in the current folder: keep them with the rest, so they persist too.
  options.dataDir = kWebDataFolder;
  if (::chdir(kWebDataFolder) != 0) {
    std::fprintf(stderr, "zentrova: no data folder %s\n", kWebDataFolder);
    return 1;
  }
  RunStats stats;  // the page shows the --stats line
  // A page that goes away keeps the settings, as the desktop's shutdown does.
  return RunWeb(options, stats, [](zentrova::pc::Host& host, const RunOptions& run, RunStats& out) {
    return RunSystemWith(host, run, out, [](zentrova::State& state) {
      SetSettingsSaver([&state] { zentrova::SaveSettingsOnExit(state); });
    });
  });
}
