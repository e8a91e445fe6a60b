#include "app/run_system.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "hosts/shared/recording.h"
#include "shell/startup.h"
#include "state/data_folder.h"

namespace zentrova::app {

using hosts::MakeRecorder;
using hosts::Recorder;
using hosts::RecordingHost;
using hosts::RunOptions;
using hosts::RunStats;

namespace {

// --stats-log: between the PC and its host, it appends "SECONDS STEPS" to the file each second
// of the host's clock, on the PC's thread, so the count needs no lock. The file is opened for
// each line: a soak that counts descriptors sees none held for it.
class StatsLogHost : public pc::Host {
 public:
  StatsLogHost(pc::Host& inner, std::string path) : inner_(inner), path_(std::move(path)) {}
  void Start(const uint64_t* steps) {
    steps_ = steps;
    start_ = inner_.Micros();
    next_ = start_;
    Log();
  }

  int64_t Micros() override { return inner_.Micros(); }
  uint32_t CalendarSeconds() override { return inner_.CalendarSeconds(); }
  bool WaitUntil(pc::Pc& pc, int64_t micros) override {
    Log();
    return inner_.WaitUntil(pc, micros);
  }
  bool Look(pc::Pc& pc) override {
    Log();
    return inner_.Look(pc);
  }
  bool WaitForKey(pc::Pc& pc) override {
    Log();
    return inner_.WaitForKey(pc);
  }
  void ToneChanged(int hertz) override { inner_.ToneChanged(hertz); }

 private:
  static constexpr int64_t kPeriodMicros = 1'000'000;
  void Log() {
    if (steps_ == nullptr || failed_) return;
    const int64_t now = inner_.Micros();
    if (now < next_) return;
    next_ = now + kPeriodMicros;
    std::FILE* file = std::fopen(path_.c_str(), "a");
    const bool written = file != nullptr &&
                         std::fprintf(file, "%.3f %llu\n", static_cast<double>(now - start_) / 1e6,
                                      static_cast<unsigned long long>(*steps_)) > 0;
    const int error = errno;
    if ((file != nullptr && std::fclose(file) != 0) || !written) {
      failed_ = true;
      std::fprintf(stderr, "zentrova: --stats-log %s: %s; no more lines\n", path_.c_str(),
                   std::strerror(file == nullptr || !written ? error : errno));
    }
  }

  pc::Host& inner_;
  std::string path_;
  const uint64_t* steps_ = nullptr;
  int64_t start_ = 0;
  int64_t next_ = 0;
  bool failed_ = false;
};

}  // namespace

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
  pc::Host& recordedHost = recording ? static_cast<pc::Host&>(*recording) : host;
  std::optional<StatsLogHost> statsLog;
  if (!options.statsLog.empty()) statsLog.emplace(recordedHost, options.statsLog);
  pc::Host& runHost = statsLog ? static_cast<pc::Host&>(*statsLog) : recordedHost;
  Session session = MakeSession(runHost, options);
  if (statsLog) statsLog->Start(&session.state->stepCount);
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
