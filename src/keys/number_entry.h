#pragma once
// The blind entry of a fixed number of digits.

#include <cstdint>

#include "state/state.h"

namespace zentrova {

uint16_t ReadNumber(State& s, int base, int digits, uint16_t max);

}  // namespace zentrova
