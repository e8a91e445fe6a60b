// The page's key mapping: any KeyboardEvent.code and .key (NUL-separated) with any modifiers
// (the last byte's bits). What it types is a PC key with a scan code; AltGr types the layout's
// character whatever Ctrl and Alt say; one character of text is one PC character at most.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hosts/web/dom_keys.h"
#include "pc/utf8.h"

using namespace zentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t bits = data[size - 1];
  const std::string_view text(reinterpret_cast<const char*>(data), size - 1);
  const size_t split = text.find('\0');
  hosts::DomKey event{
      .code = text.substr(0, split),
      .key = split == std::string_view::npos ? std::string_view() : text.substr(split + 1),
      .alt = (bits & 1) != 0,
      .ctrl = (bits & 2) != 0,
      .shift = (bits & 4) != 0,
      .altGraph = (bits & 8) != 0};

  const hosts::DomKeyAction action = hosts::MapDomKey(event);
  if (action.kind == hosts::DomKeyAction::Kind::kPair && action.pair.scan == 0) std::abort();
  if (action.kind != hosts::DomKeyAction::Kind::kPair &&
      (action.pair.character != 0 || action.pair.scan != 0))
    std::abort();
  if (event.altGraph) {
    hosts::DomKey plain = event;
    plain.alt = plain.ctrl = false;
    if (!(hosts::MapDomKey(plain) == action)) std::abort();
  }

  const uint8_t character = hosts::PcCharacterOf(event.key);
  if (character != 0 && pc::ReadUtf8(event.key).length != event.key.size()) std::abort();
  if (event.key.size() == 1 && event.key[0] >= 0x20 && event.key[0] < 0x7F &&
      character != static_cast<uint8_t>(event.key[0]))
    std::abort();
  return 0;
}
