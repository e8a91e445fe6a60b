#pragma once
// What a front-end gives the emulated PC: its clock, its keys and its speaker.
// Every call arrives on the PC's own thread (the thread that runs the system).

#include <cstdint>
#include <stdexcept>

namespace zentrova::pc {

class Pc;

// Thrown out of a key read, key poll or sleep when the host ends the run from outside
// (window closed, signal, --run-for, script used up). The shell catches it and shuts down.
struct RunEnded : std::exception {
  const char* what() const noexcept override { return "run ended"; }
};

class Host {
 public:
  virtual ~Host() = default;

  // Monotonic clock in microseconds; the retrace timeline and Sleep run on it.
  virtual int64_t Micros() = 0;
  // Calendar time in whole seconds (the PC's Now).
  virtual uint32_t CalendarSeconds() = 0;

  // Let time pass until Micros() reaches `micros` (real hosts block, the headless host jumps).
  // Returns false when the run must end.
  virtual bool WaitUntil(Pc& pc, int64_t micros) = 0;

  // The program looks for a key (every KeyPressed, and a ReadKey before it blocks). The host
  // may type keys now; the headless host types a script key only into an empty buffer.
  // Returns false when the run must end.
  virtual bool Look(Pc& pc) = 0;

  // The program must have a key and none is waiting: block until the host types one.
  // Returns false when the run must end.
  virtual bool WaitForKey(Pc& pc) = 0;

  // The speaker changed: 0 is silence.
  virtual void ToneChanged(int /*hertz*/) {}
};

}  // namespace zentrova::pc
