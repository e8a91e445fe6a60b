#pragma once
// The PC character set.

#include <cstdint>
#include <string>

namespace zentrova::pc {

// The PC character set as Unicode: byte b shows as kCp437[b].
extern const char32_t kCp437[256];
// UTF-8 of one PC character (control characters as their glyphs).
std::string Cp437ToUtf8(uint8_t character);

}  // namespace zentrova::pc
