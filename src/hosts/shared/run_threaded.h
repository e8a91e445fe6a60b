#pragma once
// One run on a real-time front-end: the system on a thread of its own (the PC's), the front-end's
// display on the calling thread, meeting in a ThreadedHost. RunThreaded does what every such
// front-end does around its display: the key script, the host, the system's thread, the signals,
// the script's errors and the run's figures.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "hosts/shared/run_options.h"
#include "hosts/shared/system_entry.h"
#include "hosts/shared/threaded_host.h"

namespace zentrova::hosts {

// What a front-end brings: everything here runs on the display thread but Wake and OnSignal.
class Display {
 public:
  virtual ~Display() = default;
  // Takes the screen before the system starts; false with a one-line message ends the run
  // with status 2.
  virtual bool Open(std::string& error) = 0;
  // Shows frames and feeds keys until the system's thread is done.
  virtual void Run(const std::atomic<bool>& systemDone) = 0;
  // Gives the screen back once the system's thread has ended.
  virtual void Close() {}
  virtual uint64_t FramesPresented() const = 0;
  // Makes Run look around at once. Any thread.
  virtual void Wake() = 0;
  // Signals this display takes beside the end signals (see Signals).
  virtual std::span<const int> MoreSignals() const { return {}; }
  // A signal came (the end signals have already asked the run to end). On the signals' own
  // thread: hand it to Run, do not act on it here.
  virtual void OnSignal(int /*sig*/) { Wake(); }
};

using MakeDisplay = std::function<std::unique_ptr<Display>(ThreadedHost& host)>;

// Runs the program with the display `make` builds; returns the exit status.
int RunThreaded(const RunOptions& options, RunStats& stats, const SystemEntry& system,
                const MakeDisplay& make);

}  // namespace zentrova::hosts
