#pragma once
// The session journal (--journal, --replay): what makes a run on the virtual clock happen again,
// in a small text file. The PC's run is a function of its seed, its options, its starting files
// and the keys with the virtual moments they were typed at, so these are what a journal keeps:
//
//   zentrova journal 1
//   seed 2838813907
//   calendar 1718000000
//   option --adapter=vga
//   option dl20
//   key 1520311 d
//   key 2104000 alt+x
//   key 2377090 00:54
//   end 9000412 512233
//
// `calendar`: the calendar's start in seconds; `option`: one argument of the run (the kept modern
// options as --NAME=VALUE, then the system's own, in order); `key MICROS KEY`: a key typed at that
// virtual time, KEY a --keys name when it means exactly this key, else CHARACTER:SCAN in hex;
// `end MICROS CALL`: the run was ended from outside (window closed, signal, --run-for) at that
// virtual time, at the PC's CALLth call on its host (looks and waits counted from 1), so a
// replay ends at the very same call. Lines starting with # and empty lines are skipped.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/key_script.h"
#include "hosts/shared/run_options.h"
#include "pc/pc.h"

namespace zentrova::hosts {

struct JournalKey {
  int64_t micros = 0;
  pc::KeyPair key;
};

struct JournalEnd {
  int64_t micros = 0;
  uint64_t call = 0;  // counted from 1
};

struct Journal {
  uint32_t seed = 0;
  uint32_t calendarStart = 0;
  std::vector<std::string> options;  // one argument each, as on a command line
  std::vector<JournalKey> keys;      // in the order typed, times never going back
  std::optional<JournalEnd> end;     // none: the run was ended by a key
};

// The modern options a journal keeps: those that shape the run.
std::span<const std::string_view> JournalOptionNames();
// The journal's header for a run with these options: its seed (set by then) and the options
// that shape it; the calendar is the host's.
Journal JournalOf(const RunOptions& options);

std::string FormatJournal(const Journal& journal);
// False with "line N: what" on anything but a whole, well-formed journal.
bool ParseJournal(std::string_view text, Journal& journal, std::string& error);
// Reads and parses `path`; the message names the file ("PATH:N: what").
bool ReadJournal(const std::string& path, Journal& journal, std::string& error);
// Through the one atomic file writer: the old file stays until the new one is whole.
bool WriteJournal(const std::string& path, const Journal& journal, std::string& error);

// After a run: writes the journal kept (`kept`, when --journal asked) with a message on
// standard error when it cannot, and says how a replay went another way than its journal
// (`departure`). Returns the run's status, 1 in place of 0 when the journal was not written.
int FinishJournal(const RunOptions& options, const Journal* kept, const std::string& departure,
                  int status);

// The --keys name of `key`, or CHARACTER:SCAN in hex.
std::string JournalKeyName(pc::KeyPair key);

// Keeps a run's journal on its host: the keys as they are typed, and the end.
class JournalKeeper {
 public:
  explicit JournalKeeper(Journal header) : journal_(std::move(header)) {}
  void Key(int64_t micros, pc::KeyPair key) { journal_.keys.push_back({micros, key}); }
  void End(int64_t micros, uint64_t call) {
    if (!journal_.end) journal_.end = JournalEnd{micros, call};
  }
  const Journal& journal() const { return journal_; }

 private:
  Journal journal_;
};

// Plays a journal on a host: each key is typed at the first look or key wait whose virtual time
// has reached its time, all keys due in order; the run ends at the journal's end call.
class JournalPlayer {
 public:
  explicit JournalPlayer(const Journal& journal) : journal_(journal) {}
  // Types the keys due at `now`; each is given to `typed` too (a replay keeps its own journal).
  template <typename Typed>
  void TypeDue(pc::Pc& pc, int64_t now, Typed typed) {
    for (; next_ < journal_.keys.size() && journal_.keys[next_].micros <= now; ++next_) {
      pc.TypeKey(journal_.keys[next_].key);
      typed(journal_.keys[next_]);
    }
  }
  // When the next key is due, or the end; none when neither will come.
  std::optional<int64_t> NextAt() const;
  // Whether the PC's call numbered `call`, with the clock at `now`, is the one the run ended at.
  // Past the end's moment the run ends in any case (a replay that went another way).
  bool EndsAt(uint64_t call, int64_t now) const {
    return journal_.end && (call >= journal_.end->call || now > journal_.end->micros);
  }
  // The end's moment: a wait never runs past it.
  int64_t EndMicros() const { return journal_.end ? journal_.end->micros : INT64_MAX; }
  size_t KeysLeft() const { return journal_.keys.size() - next_; }
  // What a replay that ended at call `call` with keys left says: empty when it followed the
  // journal to its end.
  std::string Departure(uint64_t endCall) const;

 private:
  const Journal& journal_;
  size_t next_ = 0;
};

// The keys of a --keys script in order: a script player types them one at a look into an empty
// buffer, so a host notes each as the buffer turns from empty to not.
class ScriptKeys {
 public:
  explicit ScriptKeys(const std::vector<ScriptStep>& steps);
  // After the player's look: notes the key it typed, when it typed one.
  template <typename Noted>
  void Note(bool wasEmpty, const pc::Pc& pc, Noted noted) {
    if (wasEmpty && !pc.KeyboardEmpty() && next_ < keys_.size()) noted(keys_[next_++]);
  }

 private:
  std::vector<pc::KeyPair> keys_;
  size_t next_ = 0;
};

}  // namespace zentrova::hosts
