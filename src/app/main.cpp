// The program: reads the modern options, picks a front-end (app/front_ends.cpp) and runs the
// program on it; the front-end gets the system's entry (RunSystem builds the PC and the state
// object and calls StartUp).

#include <csignal>
#include <cstdio>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "app/front_ends.h"
#include "app/options.h"
#include "app/run_system.h"
#include "state/program.h"

int main(int argc, char** argv) {
  using namespace zentrova::app;
#ifdef _WIN32
  // What the program prints, and a recording on standard output, are the same bytes as on other
  // systems: no CR before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#else
  // A file size limit is a full disk: the write fails and its writer says so, the run goes on.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  zentrova::hosts::RunOptions options;
  std::string error;
  if (!ParseProgramOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(ProgramHelp().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("zentrova %s\n", zentrova::kVersion);
    return 0;
  }

  const FrontEnd* frontEnd = ChooseFrontEnd(options, error);
  if (frontEnd == nullptr) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 2;
  }
  if (!PrepareJournal(options, error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 2;
  }
  if (frontEnd->drawsOnStandardOutput && options.record.path == "-") {
    // The frames would be written into the very screen that shows them.
    std::fprintf(stderr,
                 "zentrova: --record -: standard output is the terminal's screen; "
                 "record to a file\n");
    return 2;
  }
  if (!frontEnd->run) {
    std::fprintf(stderr, "zentrova: %s; use --headless\n", std::string(frontEnd->missing).c_str());
    return 2;
  }

  zentrova::hosts::RunStats stats;
  const int status = frontEnd->run(options, stats, RunSystem);
  if (options.stats) std::fprintf(stderr, "%s\n", FormatStats(stats).c_str());
  return status;
}
