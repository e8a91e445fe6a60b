#pragma once
// The BIOS keyboard buffer's entries.

#include <cstdint>

namespace zentrova::pc {

// One entry of the BIOS keyboard buffer.
struct KeyPair {
  uint8_t character = 0;  // 0 for an extended key
  uint8_t scan = 0;
};

inline constexpr int kKeyBufferSize = 15;

}  // namespace zentrova::pc
