// Placeholder glyph tables until the generated ones land.
#include "pc/pc.h"

namespace zentrova::pc {
const uint8_t kFont8x16[256 * 16] = {};
const uint8_t kFont8x8[256 * 8] = {};
}  // namespace zentrova::pc
