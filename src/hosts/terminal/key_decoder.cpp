#include "hosts/terminal/key_decoder.h"

#include <array>
#include <optional>
#include <utility>

#include "pc/bios_keys.h"
#include "pc/cp437.h"
#include "pc/scan_codes.h"
#include "pc/utf8.h"

namespace zentrova::hosts {

namespace {

using Event = TermKey::Event;
namespace scan = pc::scan;

constexpr uint8_t kEsc = 0x1B;

// Key identities for matching releases to presses, one space for each form of report.
constexpr uint32_t kTildeKey = 0x10000;
constexpr uint32_t kLetterKey = 0x20000;
// These reports carry no key number, so the identity is made from the pair itself: Up (character
// 0, scan 72) becomes 0x34800.
constexpr uint32_t kLegacyKey = 0x30000;

uint8_t ScanOf(uint8_t c) {
  return scan::OfCharacter(static_cast<char>(c));
}

// The xterm/kitty modifier parameter: 1 plus a bit mask.
pc::Modifiers ModifiersOf(unsigned parameter) {
  const unsigned bits = parameter > 0 ? parameter - 1 : 0;
  return {.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 2) != 0};
}

// A key a sequence names: one of the PC's special keys, which the modifiers change, or a pair
// typed as it is whatever they are (the keypad's characters, back-tab).
struct NamedKey {
  bool special;
  pc::KeyPair pair;  // a special key's scan code, or the pair itself
};
constexpr NamedKey Special(uint8_t scanCode) {
  return {true, {0, scanCode}};
}
constexpr NamedKey Fixed(uint8_t character, uint8_t scanCode) {
  return {false, {character, scanCode}};
}
std::optional<pc::KeyPair> PairOf(NamedKey key, pc::Modifiers held) {
  return key.special ? pc::SpecialKey(key.pair.scan, held) : key.pair;
}

template <typename Name, size_t kSize>
const NamedKey* Find(const std::pair<Name, NamedKey> (&table)[kSize], Name name) {
  for (const auto& [entry, key] : table)
    if (entry == name) return &key;
  return nullptr;
}

// Final bytes naming a key, after CSI (with modifiers) and after SS3 (without).
constexpr std::pair<uint8_t, NamedKey> kFinalKeys[] = {
    {'A', Special(scan::kUp)},
    {'B', Special(scan::kDown)},
    {'C', Special(scan::kRight)},
    {'D', Special(scan::kLeft)},
    {'H', Special(scan::kHome)},
    {'F', Special(scan::kEnd)},
    {'P', Special(scan::FunctionKey(1))},
    {'Q', Special(scan::FunctionKey(2))},
    {'R', Special(scan::FunctionKey(3))},
    {'S', Special(scan::FunctionKey(4))},
};
// Back-tab comes after CSI only; the keypad's Enter, + and - in application mode after SS3 only.
constexpr std::pair<uint8_t, NamedKey> kCsiOnlyFinalKeys[] = {{'Z', Fixed(0, scan::kTab)}};
constexpr std::pair<uint8_t, NamedKey> kSs3OnlyFinalKeys[] = {
    {'M', Fixed(13, scan::kEnter)},
    {'k', Fixed('+', scan::kKeypadPlus)},
    {'m', Fixed('-', scan::kKeypadMinus)},
};

// ESC [ n ~: the VT220's editing keys and function keys, rxvt's Home (7) and End (8).
constexpr std::pair<unsigned, NamedKey> kTildeKeys[] = {
    {1, Special(scan::kHome)},
    {2, Special(scan::kInsert)},
    {3, Special(scan::kDelete)},
    {4, Special(scan::kEnd)},
    {5, Special(scan::kPageUp)},
    {6, Special(scan::kPageDown)},
    {7, Special(scan::kHome)},
    {8, Special(scan::kEnd)},
    {11, Special(scan::FunctionKey(1))},
    {12, Special(scan::FunctionKey(2))},
    {13, Special(scan::FunctionKey(3))},
    {14, Special(scan::FunctionKey(4))},
    {15, Special(scan::FunctionKey(5))},
    {17, Special(scan::FunctionKey(6))},
    {18, Special(scan::FunctionKey(7))},
    {19, Special(scan::FunctionKey(8))},
    {20, Special(scan::FunctionKey(9))},
    {21, Special(scan::FunctionKey(10))},
    {23, Special(scan::FunctionKey(11))},
    {24, Special(scan::FunctionKey(12))},
};

// kitty's key codes (CSI code ... u) other than the characters': the keys of their own and
// the keypad's. Its digits and point, with Num Lock, are characters with the keypad's codes.
constexpr std::pair<unsigned, NamedKey> kKittyKeys[] = {
    {27, Special(scan::kEsc)},
    {13, Special(scan::kEnter)},
    {9, Special(scan::kTab)},
    {8, Special(scan::kBackspace)},
    {127, Special(scan::kBackspace)},
    {57399, Fixed('0', scan::kInsert)},
    {57400, Fixed('1', scan::kEnd)},
    {57401, Fixed('2', scan::kDown)},
    {57402, Fixed('3', scan::kPageDown)},
    {57403, Fixed('4', scan::kLeft)},
    {57404, Fixed('5', scan::kKeypad5)},
    {57405, Fixed('6', scan::kRight)},
    {57406, Fixed('7', scan::kHome)},
    {57407, Fixed('8', scan::kUp)},
    {57408, Fixed('9', scan::kPageUp)},
    {57409, Fixed('.', scan::kDelete)},
    {57410, Fixed('/', scan::kSlash)},
    {57411, Fixed('*', scan::kKeypadStar)},
    {57412, Fixed('-', scan::kKeypadMinus)},
    {57413, Fixed('+', scan::kKeypadPlus)},
    {57414, Special(scan::kEnter)},
    {57417, Special(scan::kLeft)},
    {57418, Special(scan::kRight)},
    {57419, Special(scan::kUp)},
    {57420, Special(scan::kDown)},
    {57421, Special(scan::kPageUp)},
    {57422, Special(scan::kPageDown)},
    {57423, Special(scan::kHome)},
    {57424, Special(scan::kEnd)},
    {57425, Special(scan::kInsert)},
    {57426, Special(scan::kDelete)},
};

// Control bytes that are keys of their own, not Ctrl with a letter; a line feed is Ctrl+Enter.
constexpr std::pair<uint8_t, pc::KeyPair> kControlKeys[] = {
    {'\r', {13, scan::kEnter}},    {'\n', {10, scan::kEnter}},    {'\t', {9, scan::kTab}},
    {'\b', {8, scan::kBackspace}}, {0x7F, {8, scan::kBackspace}},
};

// Alt with the key that types `c`: a letter in either case, or the top row unshifted.
std::optional<pc::KeyPair> AltKey(uint8_t c) {
  if (scan::kShiftedRows[0].find(static_cast<char>(c)) != std::string_view::npos) {
    return std::nullopt;
  }
  return pc::ChordKey(ScanOf(c), {.alt = true});
}

// A byte below 0x80 as typed: printable, or a control character.
std::optional<pc::KeyPair> ByteKey(uint8_t c) {
  if (c >= 0x20 && c < 0x7F) return pc::KeyPair{c, ScanOf(c)};
  for (const auto& [byte, pair] : kControlKeys)
    if (byte == c) return pair;
  if (c >= 0x01 && c <= 0x1A) return pc::ChordKey(scan::Letter('a' + c - 1), {.ctrl = true});
  return std::nullopt;
}

void Add(Decoded& out, pc::KeyPair pair, uint32_t key, Event event = Event::kPress) {
  out.keys.push_back({event, pair, key});
}

void AddLegacy(Decoded& out, pc::KeyPair pair) {
  Add(out, pair, kLegacyKey | (uint32_t{pair.scan} << 8) | pair.character);
}

// The Esc key alone: one byte used.
size_t EscKey(Decoded& out) {
  AddLegacy(out, {27, scan::kEsc});
  return 1;
}

// A sequence cut short: wait for more, or when none comes it was Esc and the bytes as typed.
size_t CutShort(bool final, Decoded& out) {
  return final ? EscKey(out) : 0;
}

// The parameters of a CSI sequence: fields split at ';', each split at ':'.
struct Parameters {
  std::array<std::array<unsigned, 4>, 4> fields{};
  std::array<int, 4> counts{};  // sub-parameters present in each field
  int fieldCount = 0;
  unsigned Get(int field, int sub, unsigned fallback) const {
    // A missing or empty field yields the fallback, so a sequence without modifiers reads as
    // parameter 1, a plain press.
    if (field >= fieldCount || sub >= counts[field]) return fallback;
    return fields[field][sub];
  }
};

// For "1;5:3" field 0 holds 1 and field 1 holds 5 and 3, with counts 1 and 2. Fields past the
// fourth are ignored.
Parameters Parse(std::string_view text) {
  Parameters p;
  if (text.empty()) return p;
  p.fieldCount = 1;
  bool digits = false;
  for (const char c : text) {
    const int f = p.fieldCount - 1;
    if (c == ';') {
      if (digits) ++p.counts[f];
      digits = false;
      if (p.fieldCount == 4) break;
      ++p.fieldCount;
    } else if (c == ':') {
      // A sub-parameter closed by ':' counts even without digits and reads as 0, which keeps the
      // ones after it in their places.
      if (f < 4 && p.counts[f] < 4) ++p.counts[f];
      digits = false;
    } else if (c >= '0' && c <= '9') {
      const int s = p.counts[f];
      if (s < 4) {
        unsigned& v = p.fields[f][s];
        // The value stops growing once it has eight digits, so a long run of digits cannot
        // overflow it.
        if (v < 10'000'000) v = v * 10 + static_cast<unsigned>(c - '0');
      }
      digits = true;
    }
  }
  if (digits && p.counts[p.fieldCount - 1] < 4) ++p.counts[p.fieldCount - 1];
  return p;
}

Event EventOf(unsigned value) {
  return value == 2 ? Event::kRepeat : value == 3 ? Event::kRelease : Event::kPress;
}

// A kitty key code (CSI code ; modifiers:event ; text u) as the PC's pair.
std::optional<pc::KeyPair> KittyKey(unsigned code, pc::Modifiers held, char32_t text) {
  if (const NamedKey* key = Find(kKittyKeys, code)) return PairOf(*key, held);
  if (code < 32 || (code >= 127 && code < 160) || code >= 57344) return std::nullopt;
  const auto base = static_cast<uint8_t>(code < 128 ? code : 0);
  if (held.alt) return base ? AltKey(base) : std::nullopt;
  if (held.ctrl) {
    if (base >= 'a' && base <= 'z') return pc::ChordKey(ScanOf(base), held);
    return std::nullopt;
  }
  char32_t typed = text;
  if (typed == 0) typed = (held.shift && base >= 'a' && base <= 'z') ? base - 'a' + 'A' : code;
  const uint8_t character = pc::Cp437FromUnicode(typed);
  if (character == 0) return std::nullopt;
  return pc::KeyPair{character, base ? ScanOf(base) : uint8_t{0}};
}

// ESC [ [ A..E: the Linux console's F1..F5.
size_t DecodeLinuxFunctionKey(std::string_view b, bool final, Decoded& out) {
  if (b.size() == 3) return CutShort(final, out);
  const char f = b[3];
  if (f >= 'A' && f <= 'E') {
    const auto pair = pc::SpecialKey(scan::FunctionKey(f - 'A' + 1), {});
    Add(out, *pair, kLetterKey | ('[' << 8) | f);
  }
  return 4;
}

// ESC [ n ~.
void AddTildeKey(unsigned number, pc::Modifiers held, Event event, Decoded& out) {
  if (const NamedKey* key = Find(kTildeKeys, number)) {
    if (const auto pair = PairOf(*key, held)) Add(out, *pair, kTildeKey | number, event);
  }
}

// ESC [ parameters intermediates final: a key, or a reply (private parameters, intermediates).
size_t DecodeCsi(std::string_view b, bool final, Decoded& out) {
  if (b.size() >= 3 && b[2] == '[') return DecodeLinuxFunctionKey(b, final, out);
  size_t j = 2;
  while (j < b.size() && b[j] >= 0x30 && b[j] <= 0x3F) ++j;
  const size_t parametersEnd = j;
  while (j < b.size() && b[j] >= 0x20 && b[j] <= 0x2F) ++j;
  if (j == b.size()) return CutShort(final, out);
  const auto f = static_cast<uint8_t>(b[j]);
  if (f < 0x40 || f > 0x7E) return EscKey(out);  // not a sequence: ESC, then the bytes
  const std::string_view parameters = b.substr(2, parametersEnd - 2);
  const bool privateForm = !parameters.empty() && parameters[0] >= 0x3C;
  // CSI ... t: the window's size reports.
  if (privateForm || parametersEnd != j || f == 't') {
    out.replies.emplace_back(b.substr(1, j));
    return j + 1;
  }
  const Parameters p = Parse(parameters);
  const pc::Modifiers held = ModifiersOf(p.Get(1, 0, 1));
  const Event event = EventOf(p.Get(1, 1, 1));
  if (f == '~') {
    AddTildeKey(p.Get(0, 0, 0), held, event, out);
  } else if (f == 'u') {
    const unsigned code = p.Get(0, 0, 0);
    const char32_t text = p.Get(2, 0, 0);
    if (const auto pair = KittyKey(code, held, text)) Add(out, *pair, code, event);
  } else {
    const NamedKey* key = Find(kFinalKeys, f);
    if (key == nullptr) key = Find(kCsiOnlyFinalKeys, f);
    // Other finals are keys the PC has not (keypad 5, F13 ...).
    if (key != nullptr) Add(out, *PairOf(*key, held), kLetterKey | f, event);
  }
  return j + 1;
}

// ESC O final: xterm's application cursor keys, F1..F4 and keypad.
size_t DecodeSs3(std::string_view b, bool final, Decoded& out) {
  if (b.size() == 2) return CutShort(final, out);
  const auto f = static_cast<uint8_t>(b[2]);
  const NamedKey* key = Find(kFinalKeys, f);
  if (key == nullptr) key = Find(kSs3OnlyFinalKeys, f);
  if (key != nullptr) AddLegacy(out, *PairOf(*key, {}));
  return 3;
}

// DCS, OSC, APC, PM, SOS: a control string, ended by ST (ESC \) or, after OSC, BEL.
size_t DecodeControlString(std::string_view b, bool final, Decoded& out) {
  const char n = b[1];
  for (size_t j = 2; j < b.size(); ++j) {
    if (n == ']' && b[j] == '\a') {
      out.replies.emplace_back(b.substr(1, j - 1));
      return j + 1;
    }
    if (b[j] == '\x1b') {
      if (j + 1 == b.size()) break;
      if (b[j + 1] == '\\') {
        out.replies.emplace_back(b.substr(1, j - 1));
        return j + 2;
      }
    }
  }
  if (!final) return 0;
  // Never ended: it was Alt with a capital letter or a bracket.
  if (const auto pair = AltKey(n)) AddLegacy(out, *pair);
  return 2;
}

// ESC before a byte that starts no sequence: Alt with its key, else Esc and then the byte.
size_t DecodeAltPrefix(uint8_t n, Decoded& out) {
  if (n >= 0x20 && n < 0x7F) {
    if (const auto pair = AltKey(n)) AddLegacy(out, *pair);
    return 2;
  }
  const pc::Modifiers alt{.alt = true};
  if (n == 0x7F || n == 0x08) {
    AddLegacy(out, *pc::SpecialKey(scan::kBackspace, alt));
    return 2;
  }
  if (n == 0x0D) {
    AddLegacy(out, *pc::SpecialKey(scan::kEnter, alt));
    return 2;
  }
  return EscKey(out);
}

size_t DecodeEscape(std::string_view b, bool final, Decoded& out) {
  if (b.size() == 1) return CutShort(final, out);
  const auto n = static_cast<uint8_t>(b[1]);
  switch (n) {
    case '[':
      return DecodeCsi(b, final, out);
    case 'O':
      return DecodeSs3(b, final, out);
    case 'P':
    case ']':
    case '_':
    case '^':
    case 'X':
      return DecodeControlString(b, final, out);
    default:
      return DecodeAltPrefix(n, out);
  }
}

// xterm's eight-bit meta: Alt with a letter as the letter's code with the eighth bit set.
bool IsEightBitMetaLetter(char32_t code) {
  const char32_t letter = code & 0x7F;
  return code >= 0x80 && code < 0x100 &&
         ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'));
}

size_t DecodeUtf8(std::string_view b, bool final, bool eightBitMeta, Decoded& out) {
  const pc::Utf8Read read = pc::ReadUtf8(b);
  if (read.cut) return final ? 1 : 0;
  if (read.length == 0) return 1;
  if (eightBitMeta && IsEightBitMetaLetter(read.code)) {
    if (const auto pair = AltKey(static_cast<uint8_t>(read.code & 0x7F))) AddLegacy(out, *pair);
    return read.length;
  }
  if (const uint8_t character = pc::Cp437FromUnicode(read.code)) AddLegacy(out, {character, 0});
  return read.length;
}

}  // namespace

// A sequence may be split between two reads: when DecodeOne answers 0 its bytes stay in held_ and
// are tried again with the next ones.
void KeyDecoder::Feed(std::string_view bytes, Decoded& out) {
  held_.append(bytes);
  size_t used = 0;
  while (!held_.empty() && (used = DecodeOne(false, out)) > 0) held_.erase(0, used);
}

// With final set DecodeOne uses at least one byte each time, so this loop ends with held_ empty.
void KeyDecoder::Expire(Decoded& out) {
  while (!held_.empty()) held_.erase(0, DecodeOne(true, out));
}

size_t KeyDecoder::DecodeOne(bool final, Decoded& out) {
  const auto c = static_cast<uint8_t>(held_[0]);
  if (c == kEsc) return DecodeEscape(held_, final, out);
  if (c < 0x80) {
    if (const auto pair = ByteKey(c)) AddLegacy(out, *pair);
    return 1;
  }
  return DecodeUtf8(held_, final, eightBitMeta_, out);
}

}  // namespace zentrova::hosts
