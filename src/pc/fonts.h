#pragma once
// The adapter's glyph tables.

#include <cstdint>

namespace zentrova::pc {

// 256 characters of 16 and of 8 pixel rows, bit 7 the leftmost pixel.
extern const uint8_t kFont8x16[256 * 16];
extern const uint8_t kFont8x8[256 * 8];

}  // namespace zentrova::pc
