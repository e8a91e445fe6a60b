#pragma once
// What the benchmarks share.

#include <cstdint>

#include "pc/host.h"

namespace zentrova::bench {

// A clock that stands inside a retrace: every retrace wait returns at once.
class InstantHost : public pc::Host {
 public:
  int64_t Micros() override { return 0; }
  uint32_t CalendarSeconds() override { return 1'000'000'000u; }
  bool WaitUntil(pc::Pc&, int64_t) override { return true; }
  bool Look(pc::Pc&) override { return true; }
  bool WaitForKey(pc::Pc&) override { return true; }
};

}  // namespace zentrova::bench
