#pragma once
// UTF-8, the text the front-ends read from their keyboards and write to a terminal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zentrova::pc {

struct Utf8Read {
  char32_t code = 0;
  size_t length = 0;  // bytes the character takes; 0 when there is none to take
  bool cut = false;   // the text ends before the length its lead byte gives: wait for more
};

// The character at the front of `text`. No character (length 0, not cut) for an empty text, a
// byte no character starts with, a lead byte whose next bytes do not continue it, or a form that
// is not UTF-8's own (overlong, a surrogate, beyond U+10FFFF).
constexpr Utf8Read ReadUtf8(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<uint8_t>(text[0]);
  const size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 0;
  if (length == 0) return {};
  if (text.size() < length) return {.cut = true};
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[k]);
    if ((next & 0xC0) != 0x80) return {};
    code = (code << 6) | (next & 0x3F);
  }
  // An overlong form, a surrogate or a code beyond Unicode is no character: another spelling
  // of "<" must not pass for it.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {};
  return {.code = code, .length = length};
}

inline void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace zentrova::pc
