// The session journal: its format, the refusal of a bad one, and a live run on the real-time
// host played again on the headless one.
#include "hosts/shared/journal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "app/options.h"
#include "app/run_system.h"
#include "hosts/headless/headless_host.h"
#include "hosts/shared/threaded_host.h"
#include "pc/files.h"
#include "support/test_support.h"

namespace zentrova::hosts {
namespace {

using namespace std::chrono_literals;

const std::string kHead = "zentrova journal 1\nseed 7\ncalendar 1000000000\n";

// Writes a journal, reads it back and writes it again. Equal texts cover the seed, the calendar,
// the options and the end in one comparison, and the keys are then compared field by field as
// well.
TEST(Journal, AWholeJournalReadsBackAsItWasWritten) {
  Journal journal;
  // Above the largest signed 32-bit number, so a reader that went through a signed int would fail
  // here.
  journal.seed = 4'000'000'000u;
  journal.calendarStart = 1'718'000'000u;
  journal.options = {"--adapter=vga", "--run-for=2.5", "--screensaver", "dl20", "x345"};
  // Named keys, a capital, a key only hex can say, two at one moment.
  journal.keys = {{10, {'d', 0x20}}, {10, {0, 0x2d}},    {500, {'G', 0x22}},
                  {501, {0, 0x54}},  {900, {'+', 0x0d}}, {900, {27, 1}}};
  journal.end = JournalEnd{1'000'000, 4242};
  const std::string text = FormatJournal(journal);
  // The three searches check the key spellings: a name with its modifier, the hex pair of
  // character and scan code where no name exists, and a plain name.
  EXPECT_NE(text.find("key 10 alt+x\n"), std::string::npos) << text;
  EXPECT_NE(text.find("key 501 00:54\n"), std::string::npos) << text;
  EXPECT_NE(text.find("key 900 esc\n"), std::string::npos) << text;
  Journal read;
  std::string error;
  ASSERT_TRUE(ParseJournal(text, read, error)) << error;
  EXPECT_EQ(FormatJournal(read), text);
  // This has to stop the test on failure, because the loop below indexes both lists by the same
  // position.
  ASSERT_EQ(read.keys.size(), journal.keys.size());
  for (size_t i = 0; i < read.keys.size(); ++i) {
    EXPECT_EQ(read.keys[i].micros, journal.keys[i].micros);
    EXPECT_EQ(read.keys[i].key.character, journal.keys[i].key.character) << i;
    EXPECT_EQ(read.keys[i].key.scan, journal.keys[i].key.scan) << i;
  }
  // Comments and empty lines are skipped; a journal ended by a key has no end.
  ASSERT_TRUE(ParseJournal("# made by hand\n\n" + kHead + "key 3 q\n", read, error)) << error;
  // `read` still held the end and the six keys of the journal before, so this and the next check
  // also show that parsing starts afresh instead of adding to what is there.
  EXPECT_FALSE(read.end);
  EXPECT_EQ(read.keys.size(), 1u);
}

TEST(Journal, ABadJournalIsRefusedWithItsLine) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "line 1: not a journal"},
      {"seed 7\n", "line 1: not a journal"},
      {"# only a comment\n", "line 1: not a journal"},
      {"zentrova journal 2\n", "line 1: not a journal"},
      {kHead + "key 10 d", "line 4: truncated (no end of line)"},
      {kHead + "key 10\n", "line 4: truncated key line"},
      {kHead + "end 10\n", "line 4: truncated end line"},
      {kHead + "option\n", "line 4: truncated option line"},
      {kHead + "key 10 ctrl+q\n", "line 4: unknown key 'ctrl+q'"},
      {kHead + "key 10 0g:12\n", "line 4: unknown key '0g:12'"},
      {kHead + "keys 10 d\n", "line 4: unknown line 'keys 10 d'"},
      {kHead + "key 10 d e\n", "line 4: unexpected 'e'"},
      {kHead + "key 20 d\nkey 19 d\n", "line 5: time goes back (19 after 20)"},
      {kHead + "key 20 d\nend 10 5\n", "line 5: time goes back (10 after 20)"},
      {kHead + "key x d\n", "line 4: bad number 'x'"},
      {kHead + "key -5 d\n", "line 4: bad number '-5'"},
      {kHead + "key 99999999999999999999 d\n", "line 4: bad number"},
      {kHead + "end 10 0\n", "line 4: bad number '0'"},
      {"zentrova journal 1\nseed 4294967296\n", "line 2: bad number '4294967296'"},
      {"zentrova journal 1\nseed 1\nseed 2\n", "line 3: a second seed line"},
      {"zentrova journal 1\nseed 1\nkey 10 d\n", "line 3: no calendar line before the key"},
      {"zentrova journal 1\ncalendar 1\n", "line 2: no seed line"},
      {kHead + "key 1 d\noption dl20\n", "line 5: an option after the keys"},
      {kHead + "option --record=a.gif\n", "line 4: --record is not an option a journal keeps"},
      {kHead + "option --run-for=-1\n", "line 4: --run-for: bad number of seconds '-1'"},
      {kHead + "option --adapter\n", "line 4: --adapter: missing value"},
      {kHead + "end 10 3\n# fine\nkey 11 d\n", "line 6: a line after the end"},
  };
  for (const auto& c : cases) {
    Journal journal;
    std::string error;
    EXPECT_FALSE(ParseJournal(c.text, journal, error)) << c.text;
    // Only the beginning has to match. That lets a row leave out the tail of a message, as the one
    // with the twenty-digit time does.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\ngot: " << error;
  }
}

// Runs the program with `args`; its status and what it printed.
struct Ran {
  // Stays -1 when the program did not exit by itself, for example when a signal killed it, so no
  // expected exit status can match by accident.
  int status = -1;
  std::string printed;
};
// Runs the binary through the shell in a folder of its own, so relative file names in `args` land
// there. The shell splits `args`, so a path with spaces in it would have to be quoted by the
// caller.
Ran RunBinary(const std::string& args) {
  // Must be set before this is called, since a null pointer cannot be joined to a string. The test
  // below skips itself when it is not.
  const char* bin = std::getenv("ZENTROVA_BIN");
  const std::string folder = testing::FreshFolder("bin");
  const std::string command =
      "cd '" + folder + "' && '" + bin + "' " + args + " >out.txt 2>&1 </dev/null";
  // The result is a wait status, not an exit code, which is why the next line takes it apart with
  // the WIFEXITED and WEXITSTATUS macros.
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing::ReadFile(folder + "/out.txt")};
}

TEST(Journal, TheProgramRefusesABadJournalOrAnOptionOfItsOwnBeforeItRuns) {
  if (!std::getenv("ZENTROVA_BIN")) GTEST_SKIP() << "ZENTROVA_BIN not set (run through ctest)";
  const std::string folder = testing::FreshFolder("journals");
  const std::string bad = folder + "/bad.txt", good = folder + "/good.txt";
  // The key that goes back in time is the second line after the head, hence the ":5:" in the
  // expected message.
  ASSERT_TRUE(pc::ReplaceFile(bad, kHead + "key 5 d\nkey 4 d\n"));
  ASSERT_TRUE(pc::ReplaceFile(good, kHead + "option --run-for=1\n"));
  // All the refused runs share this folder, so one look at it after the loop tells whether any of
  // them got as far as writing data.
  const std::string data = testing::FreshFolder("data");
  const struct {
    std::string args;
    std::string printed;  // its one line
  } cases[] = {
      {"--replay " + bad, "zentrova: " + bad + ":5: time goes back (4 after 5)\n"},
      {"--replay " + folder + "/none.txt", "zentrova: " + folder + "/none.txt: cannot read\n"},
      {"--replay " + good + " --seed 3",
       "zentrova: --replay: --seed is the journal's; not with "
       "--replay\n"},
      {"--replay " + good + " --run-for 2",
       "zentrova: --replay: --run-for is the journal's; not with --replay\n"},
      {"--replay " + good + " --keys g",
       "zentrova: --replay: --keys is the journal's; not with "
       "--replay\n"},
      {"--replay " + good + " dl20",
       "zentrova: --replay: the system's options (dl20) are the journal's; not with --replay\n"},
      {"--replay " + good + " --journal " + folder + "/no/such/j.txt",
       "zentrova: --journal: " + folder +
           "/no/such/j.txt: cannot write (No such file or "
           "directory)\n"},
  };
  for (const auto& c : cases) {
    const Ran ran = RunBinary("--headless --data-dir " + data + " " + c.args);
    EXPECT_EQ(ran.status, 2) << c.args;
    // The whole output is compared, not a part of it, so a second line or anything printed by a
    // started run would fail too.
    EXPECT_EQ(ran.printed, c.printed) << c.args;
  }
  // Has to come before the good replay below, which is given the same folder.
  EXPECT_TRUE(std::filesystem::is_empty(data)) << "nothing ran";
  // Beside the journal: the data folder, a recording, the figures and a journal of its own.
  const Ran ran = RunBinary("--headless --data-dir " + data + " --replay " + good +
                            " --stats --journal again.txt");
  EXPECT_EQ(ran.status, 0) << ran.printed;
  // No length is given on the command line, so the one second can only come from the journal's own
  // --run-for=1 option.
  EXPECT_NE(ran.printed.find("run 1.000 s"), std::string::npos) << ran.printed;
}

// What a run showed at each of its waits until its shutdown began: frames at virtual moments.
class Watcher : public pc::Host {
 public:
  // Keeps a reference only, so the wrapped host must outlive the watcher.
  explicit Watcher(pc::Host& inner) : inner_(inner) {}
  int64_t Micros() override { return inner_.Micros(); }
  uint32_t CalendarSeconds() override { return inner_.CalendarSeconds(); }
  // The frame is taken before the wait is passed on, so it belongs to the moment at which the PC
  // began to wait and not to the one at which it woke.
  bool WaitUntil(pc::Pc& pc, int64_t micros) override {
    Watch(pc);
    return inner_.WaitUntil(pc, micros);
  }
  // Passed on without a snapshot: only the two waits add to `moments`.
  bool Look(pc::Pc& pc) override { return inner_.Look(pc); }
  bool WaitForKey(pc::Pc& pc) override {
    Watch(pc);
    return inner_.WaitForKey(pc);
  }
  std::vector<std::pair<int64_t, uint64_t>> moments;  // virtual time, hash of the frame
  // Overwritten at each recorded wait and left alone once the PC is ending, so after the run it
  // holds the last screen before the shutdown.
  pc::Frame last;

 private:
  // Reduces the frame to a 64-bit number, so that a long run can be compared wait by wait without
  // keeping every picture.
  void Watch(pc::Pc& pc) {
    if (pc.Ending()) return;
    pc.Snapshot(last);
    // The start value and the multiplier below are those of the 64-bit FNV-1a hash. Each byte is
    // mixed in by XOR and then a multiplication, so the order of the bytes counts as well as their
    // values.
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&](const auto& bytes) {
      for (const uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    };
    mix(last.pixels);
    mix(last.text);
    mix(last.dac);
    mix(last.attributes);
    // The mode goes into the upper half, so two frames with equal bytes but different modes still
    // differ.
    hash ^= static_cast<uint64_t>(last.mode) << 32;
    moments.emplace_back(inner_.Micros(), hash);
  }
  pc::Host& inner_;
};

// Everything a live run and its replay are compared by, copied out so that it outlives the watcher
// and the session.
struct Outcome {
  std::vector<std::pair<int64_t, uint64_t>> moments;
  pc::Frame last;
  std::map<std::string, std::string> files;  // the data folder after the run
  Journal journal;
};

// Parses the arguments and then prepares the journal options, in that order. The test relies on
// the result having a seed although it passes none. A failure is reported but does not stop the
// caller.
RunOptions Options(const std::vector<std::string>& args) {
  RunOptions options = zentrova::testing::ParsedOptions(args);
  std::string error;
  EXPECT_TRUE(app::PrepareJournal(options, error)) << error;
  return options;
}

// Runs one session on `host` and gathers what it left behind. The host's own type is kept as a
// template parameter because KeptJournal is asked of it directly, while the session sees only the
// watcher around it.
template <typename Host>
Outcome RunOn(Host& host, const RunOptions& options, const std::function<void()>& user = {}) {
  Watcher watcher(host);
  app::Session session = app::MakeSession(watcher, options);
  RunStats stats;
  // The PC gets its own thread so that `user` can press keys from this one while it runs, as a
  // window's display thread would.
  std::thread pcThread([&] { app::RunSession(session, watcher, options, stats); });
  if (user) user();
  // The watcher's fields have no lock. They may be read only after this join.
  pcThread.join();
  Outcome outcome{watcher.moments, watcher.last, {}, {}};
  // Lists the top level of the folder only, and keys each file by its bare name, so that runs in
  // different folders can be compared.
  for (const auto& entry : std::filesystem::directory_iterator(*options.dataDir)) {
    outcome.files[entry.path().filename()] = testing::ReadFile(entry.path());
  }
  // Reports a missing journal without leaving the function, so the next line has to test the
  // pointer again before using it.
  EXPECT_NE(host.KeptJournal(), nullptr);
  if (host.KeptJournal()) outcome.journal = *host.KeptJournal();
  return outcome;
}

// A window's session (keys from the display's thread at real moments, the end from outside or
// by Esc) replayed on the headless host from its journal: the same frames at the same moments,
// the same screen when the shutdown began, the same files, and the same journal again.
TEST(Journal, AReplayOnTheHeadlessHostIsTheLiveRunOnTheRealTimeHost) {
  for (const bool byEsc : {false, true}) {
    SCOPED_TRACE(byEsc ? "ended by Esc" : "ended from outside");
    const std::string folder = testing::FreshFolder(byEsc ? "esc" : "outside");
    const std::string journalFile = folder + "/session.txt";
    RunOptions live = Options({"--window", "--journal", journalFile, "--data-dir", folder + "/a"});
    // The seed is what lets the replay repeat the run, so without one the comparison would mean
    // nothing.
    ASSERT_TRUE(live.seed);
    ThreadedHost threaded(live.runFor, live.keys);
    // Set before the run starts, so that the journal holds the options from the beginning and the
    // keys as they arrive.
    threaded.KeepJournal(JournalOf(live));
    std::vector<ScriptStep> keys;
    std::string error;
    ASSERT_TRUE(ParseKeyScript("d alt+x alt+p 1 g space space", keys, error)) << error;
    const Outcome window = RunOn(threaded, live, [&] {
      for (const ScriptStep& step : keys) {
        // Real pauses put the keys at moments that vary from run to run. The replay can only match
        // by taking their times from the journal.
        std::this_thread::sleep_for(150ms);
        threaded.PushKey(step.key);
      }
      std::this_thread::sleep_for(150ms);
      if (byEsc) {
        threaded.PushKey({27, 1});
      } else {
        threaded.RequestEnd();
      }
    });
    // Esc is a key like the others, so it adds one to the count. Every key pushed has to be in the
    // journal, or the replay would lack it.
    ASSERT_EQ(window.journal.keys.size(), keys.size() + (byEsc ? 1 : 0));
    // An end from outside leaves no key behind it, so it needs its own line in the journal. A
    // session closed by Esc ends through that key and has none.
    EXPECT_EQ(window.journal.end.has_value(), !byEsc);
    // Two empty folders would compare equal below and prove nothing.
    ASSERT_FALSE(window.files.empty()) << "the run saved nothing";
    // The file must exist before the next options are prepared, since --replay names it.
    ASSERT_TRUE(pc::ReplaceFile(journalFile, FormatJournal(window.journal)));

    // A second data folder, so the replay starts without the files the live run saved and has to
    // produce them itself.
    RunOptions again = Options({"--headless", "--replay", journalFile, "--data-dir", folder + "/b",
                                "--journal", folder + "/again.txt"});
    HeadlessHost headless(again.keys, again.runFor);
    headless.Replay(*again.replay);
    headless.KeepJournal(JournalOf(again));
    const Outcome replay = RunOn(headless, again);
    EXPECT_EQ(headless.ReplayDeparture(), "");
    EXPECT_EQ(FormatJournal(replay.journal), FormatJournal(window.journal));
    // Stops here on a difference, because the loop indexes both lists together.
    ASSERT_EQ(replay.moments.size(), window.moments.size());
    for (size_t i = 0; i < replay.moments.size(); ++i) {
      // Compares time and frame hash at once and stops at the first mismatch, as the waits after
      // it would probably differ too and bury the one that matters.
      ASSERT_EQ(replay.moments[i], window.moments[i]) << "wait " << i;
    }
    // Compares the final frame in full, where the moments compare only hashes.
    EXPECT_TRUE(replay.last == window.last);
    EXPECT_EQ(replay.files, window.files);
  }
}

}  // namespace
}  // namespace zentrova::hosts
