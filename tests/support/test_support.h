#pragma once
// Helpers shared by the tests: a PC on a virtual clock, and whole-program runs.

#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "scene/state.h"

namespace zentrova::testing {

// A host on a virtual clock with no script: sleeps jump, key waits type nothing and end the run.
class VirtualHost : public pc::Host {
 public:
  int64_t now = 0;
  int64_t pollCost = 1;
  std::vector<pc::KeyPair> pending;  // typed one at a time into an empty buffer at a look
  int64_t Micros() override { return now; }
  uint32_t CalendarSeconds() override { return 1'000'000'000u + static_cast<uint32_t>(now / 1'000'000); }
  bool WaitUntil(pc::Pc&, int64_t micros) override {
    if (micros > now) now = micros;
    return true;
  }
  bool Look(pc::Pc& pc) override {
    now += pollCost;
    if (pc.KeysWaiting() == 0 && !pending.empty()) {
      pc.TypeKey(pending.front());
      pending.erase(pending.begin());
    }
    return true;
  }
  bool WaitForKey(pc::Pc& pc) override {
    if (pending.empty()) return false;
    return Look(pc);
  }
};

// A PC and a state object on a virtual clock.
struct Machine {
  VirtualHost host;
  pc::Pc pc{host};
  State state{pc};
};

}  // namespace zentrova::testing
