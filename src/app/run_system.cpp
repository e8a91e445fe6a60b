#include "app/run_system.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include "hosts/shared/recording.h"
#include "shell/startup.h"
#include "state/data_folder.h"

namespace zentrova::app {

using hosts::MakeRecorder;
using hosts::Recorder;
using hosts::RecordingHost;
using hosts::RunOptions;
using hosts::RunStats;

RunConfig RunConfigOf(const RunOptions& options) {
  RunConfig run;
  run.machine.adapter = options.adapter;
  run.machine.seed = options.seed;
  run.args = options.systemArgs;
  run.dataFolder = options.dataDir ? std::filesystem::path(*options.dataDir) : DefaultDataFolder();
  run.configurationReadOnly = options.ScreensaverRole();
  return run;
}

Session MakeSession(pc::Host& host, const RunOptions& options) {
  Session session;
  session.config = RunConfigOf(options);
  // Both are large (video memory, tables): keep them off the stack.
  session.pc = std::make_unique<pc::Pc>(host, session.config.machine);
  session.state = std::make_unique<State>(*session.pc);
  // The files are found before the run too (StartUp sets the same again).
  session.state->run = session.config;
  return session;
}

int RunSession(Session& session, pc::Host& host, const RunOptions& /*options*/, RunStats& stats) {
  const int64_t start = host.Micros();
  const int status = StartUp(*session.state, session.config);
  stats.micros = host.Micros() - start;
  stats.steps = session.state->stepCount;
  return status;
}

int RunSystem(pc::Host& host, const RunOptions& options, RunStats& stats) {
  return RunSystemWith(host, options, stats, {});
}

int RunSystemWith(pc::Host& host, const RunOptions& options, RunStats& stats,
                  const std::function<void(State&)>& started) {
  // A recording sees every call the PC makes to the host, whichever front-end that is.
  const std::unique_ptr<Recorder> recorder = MakeRecorder(options.record);
  std::optional<RecordingHost> recording;
  if (recorder) recording.emplace(host, *recorder);
  pc::Host& runHost = recording ? static_cast<pc::Host&>(*recording) : host;
  Session session = MakeSession(runHost, options);
  // Raw frames own standard output; the console's messages go to standard error.
  std::FILE* console = options.record.path == "-" ? stderr : stdout;
  // A console that is gone (a closed pipe) does not end the run where it stands: it goes on to
  // its own end, its files saved, and says once that the world cut it short.
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
  int consoleError = 0;
  session.pc->SetConsoleSink([console, &consoleError](const std::string& text) {
    if ((std::fwrite(text.data(), 1, text.size(), console) != text.size() ||
         std::fflush(console) != 0) &&
        consoleError == 0)
      consoleError = errno;
  });
  if (started) started(*session.state);
  const int status = RunSession(session, runHost, options, stats);
  if (recorder) recorder->Finish(*session.pc, host.Micros());
  if (consoleError == 0) return status;
  std::fprintf(stderr, "zentrova: cannot write the console: %s\n", std::strerror(consoleError));
  return status == 0 ? 1 : status;
}

}  // namespace zentrova::app
