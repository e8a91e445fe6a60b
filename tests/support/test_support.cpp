/*
 * Runs the whole program in-process for the tests and gives them folders and file contents to
 * check. RunProgram parses the arguments, makes a headless host and a session on it, runs the
 * session and then collects the output, snapshots and last screen in one ProgramRun. FreshFolder
 * supplies its data folder unless the arguments name one, so runs do not see each other's files.
 */
#include "support/test_support.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/options.h"

namespace zentrova::testing {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  const std::string bytes = ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

std::string FreshFolder(const std::string& name) {
  // Keeps apart folders that one test asks for under the same name, as two RunProgram calls do.
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // There is no current test outside a test body, for example in global set-up.
  std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
  for (char& c : test) {
    // Names of parameterised tests contain '/', which would otherwise make nested folders.
    if (c == '/') c = '_';
  }
  // The process id keeps apart runs of the same test from several checkouts at once.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "zentrova-tests" /
      (test + "-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  // A process id can come round again, so an earlier run may have left this very folder.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

hosts::RunOptions ParsedOptions(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"zentrova"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  hosts::RunOptions options;
  std::string error;
  EXPECT_TRUE(app::ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options, error))
      << error;
  return options;
}

std::unique_ptr<ProgramRun> RunProgram(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"zentrova"};
  bool hasDataDir = false;
  for (const std::string& a : args) {
    argv.push_back(a.c_str());
    // Matches by prefix, so a value joined to the option in the same argument counts as well.
    if (a.rfind("--data-dir", 0) == 0) hasDataDir = true;
  }
  hosts::RunOptions options;
  std::string error;
  if (!app::ParseProgramOptions(static_cast<int>(argv.size()), argv.data(), options, error)) {
    // Throws instead of returning a run that never took place; gtest reports the exception as a
    // failure.
    throw std::invalid_argument(error);
  }
  if (!hasDataDir) options.dataDir = FreshFolder("data");

  auto run = std::make_unique<ProgramRun>();
  run->host = std::make_unique<hosts::HeadlessHost>(options.keys, options.runFor);
  // The sink needs an address that stays good when the unique_ptr is moved to the caller. The host
  // that holds the sink belongs to the same ProgramRun.
  ProgramRun* raw = run.get();
  run->host->player().SetSnapSink(
      [raw](const std::string& file, const pc::Frame& frame) { raw->snaps[file] = frame; });
  run->session = app::MakeSession(*run->host, options);
  run->status = app::RunSession(run->session, *run->host, options, run->stats);
  run->out = run->session.pc->ConsoleTranscript();
  run->session.pc->Snapshot(run->last);
  return run;
}

}  // namespace zentrova::testing
