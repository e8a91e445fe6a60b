#pragma once
// The PC character set.

#include <cstdint>
#include <string>

namespace zentrova::pc {

// The PC character set as Unicode: byte b shows as kCp437[b].
extern const char32_t kCp437[256];
// UTF-8 of one PC character (control characters as their glyphs).
std::string Cp437ToUtf8(uint8_t character);
// The PC character a key typing Unicode `code` gives: printable ASCII as itself, the rest by
// the table's upper half; 0 when the PC has none (control characters too: a glyph is no key).
uint8_t Cp437FromUnicode(char32_t code);

}  // namespace zentrova::pc
