/*
 * Turns a terminal's byte stream into PC key pairs (character and scan code) and sorts the answers
 * to queries out of it. Feed appends bytes to held_ and decodes what is complete; Expire takes the
 * rest as it stands when no more is to be waited for. Both loop over DecodeOne, which reads one
 * key or sequence at the front and says how many bytes it used. The helpers before it map letters,
 * numbers and modifiers to BIOS codes, and the results are appended to the caller's Decoded.
 */
#include "hosts/terminal/key_decoder.h"

#include <array>
#include <optional>

#include "pc/cp437.h"
#include "pc/scan_codes.h"

namespace zentrova::hosts {

namespace {

using Event = TermKey::Event;

constexpr uint8_t kEsc = 0x1B;

// Key identities for matching releases to presses, one space for each form of report.
constexpr uint32_t kTildeKey = 0x10000;
constexpr uint32_t kLetterKey = 0x20000;
// These reports carry no key number, so the identity is made from the pair itself: Up (character
// 0, scan 72) becomes 0x34800.
constexpr uint32_t kLegacyKey = 0x30000;

uint8_t ScanOf(uint8_t c) {
  return pc::scan::OfCharacter(static_cast<char>(c));
}

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The xterm/kitty modifier parameter: 1 plus a bit mask.
Modifiers ModifiersOf(unsigned parameter) {
  // A parameter of 5 leaves 4, which is Ctrl; 4 leaves 3, Shift with Alt. An empty sub-parameter
  // can arrive as 0 and must not wrap around.
  const unsigned bits = parameter > 0 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// Character 0 marks a key that is known by its scan code alone.
pc::KeyPair Extended(int scan) {
  return {0, static_cast<uint8_t>(scan)};
}

// The cursor block: plain, with Ctrl, with Alt.
enum Nav { kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete };
// Rows follow the order of Nav and columns are plain, Ctrl, Alt; NavKey indexes by both, so the
// enum and the table must change together.
constexpr std::array<std::array<uint8_t, 3>, 10> kNavScans = {{
    {72, 141, 152},
    {80, 145, 160},
    {75, 115, 155},
    {77, 116, 157},
    {71, 119, 151},
    {79, 117, 159},
    {73, 132, 153},
    {81, 118, 161},
    {82, 146, 162},
    {83, 147, 163},
}};

pc::KeyPair NavKey(Nav nav, Modifiers m) {
  // Alt wins over Ctrl, and Shift makes no difference to these keys.
  return Extended(kNavScans[nav][m.alt ? 2 : m.ctrl ? 1 : 0]);
}

// F1..F12 (index 0..11) as the BIOS reports them with Shift, Ctrl and Alt.
pc::KeyPair FunctionKey(int index, Modifiers m) {
  using pc::scan::Modifier;
  const Modifier with = m.alt     ? Modifier::kAlt
                        : m.ctrl  ? Modifier::kCtrl
                        : m.shift ? Modifier::kShift
                                  : Modifier::kNone;
  return Extended(pc::scan::FunctionKey(index + 1, with));
}

// Alt with a key that types `c`: letters and the top row, as the BIOS reports them.
std::optional<pc::KeyPair> AltKey(uint8_t c) {
  // Alt with a letter gives the same code in either case, so both are folded to capitals.
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return Extended(pc::scan::Letter(static_cast<char>(c)));
  // The top row's codes run on from '1' at offset 0 to '9' at 8, then '0', '-' and '=' at 9, 10
  // and 11.
  if (c >= '1' && c <= '9') return Extended(pc::scan::kAltTopRow + (c - '1'));
  if (c == '0') return Extended(pc::scan::kAltTopRow + 9);
  if (c == '-') return Extended(pc::scan::kAltTopRow + 10);
  if (c == '=') return Extended(pc::scan::kAltTopRow + 11);
  return std::nullopt;
}

// A control character as typed (Ctrl with a letter, Enter, Tab, Backspace).
std::optional<pc::KeyPair> ControlKey(uint8_t c) {
  switch (c) {
    case 0x0D:
      return pc::KeyPair{13, 28};
    case 0x0A:
      return pc::KeyPair{10, 28};  // Ctrl+Enter
    case 0x09:
      return pc::KeyPair{9, 15};
    case 0x08:
    case 0x7F:
      return pc::KeyPair{8, 14};
    default:
      break;
  }
  // Byte 3 is Ctrl+C: it keeps its value and takes the scan code of 'C'. Ctrl with H, I, J or M
  // never gets here, as those bytes are the same as Backspace, Tab, Ctrl+Enter and Enter above.
  if (c >= 0x01 && c <= 0x1A) return pc::KeyPair{c, ScanOf(static_cast<uint8_t>('A' + c - 1))};
  return std::nullopt;
}

// A Unicode character as the PC character set's byte (0 when it has none).
uint8_t PcCharacter(char32_t code) {
  if (code >= 0x20 && code < 0x7F) return static_cast<uint8_t>(code);
  if (code < 0x80) return 0;
  // Only the upper half is searched, since printable ASCII has the same values in both sets.
  for (int b = 0x80; b < 0x100; ++b)
    if (pc::kCp437[b] == code) return static_cast<uint8_t>(b);
  return 0;
}

void Add(Decoded& out, pc::KeyPair pair, uint32_t key, Event event = Event::kPress) {
  out.keys.push_back({event, pair, key});
}

void AddLegacy(Decoded& out, pc::KeyPair pair) {
  Add(out, pair, kLegacyKey | (uint32_t{pair.scan} << 8) | pair.character);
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
std::optional<pc::KeyPair> KittyKey(unsigned code, Modifiers m, char32_t text) {
  switch (code) {
    case 27:
      return m.alt ? Extended(1) : pc::KeyPair{27, 1};
    case 13:
    case 57414:  // keypad Enter
      return m.alt ? Extended(28) : m.ctrl ? pc::KeyPair{10, 28} : pc::KeyPair{13, 28};
    case 9:
      // Shift+Tab is character 0 with Tab's scan code, the same pair that CSI Z gives.
      return m.shift ? Extended(15) : pc::KeyPair{9, 15};
    case 8:
    case 127:
      return m.alt ? Extended(14) : pc::KeyPair{8, 14};
    case 57412:  // keypad minus
      return pc::KeyPair{'-', 74};
    case 57413:  // keypad plus
      return pc::KeyPair{'+', 78};
    case 57411:
      return pc::KeyPair{'*', 55};
    case 57410:
      return pc::KeyPair{'/', 53};
    case 57417:
      return NavKey(kLeft, m);
    case 57418:
      return NavKey(kRight, m);
    case 57419:
      return NavKey(kUp, m);
    case 57420:
      return NavKey(kDown, m);
    case 57421:
      return NavKey(kPageUp, m);
    case 57422:
      return NavKey(kPageDown, m);
    case 57423:
      return NavKey(kHome, m);
    case 57424:
      return NavKey(kEnd, m);
    case 57425:
      return NavKey(kInsert, m);
    case 57426:
      return NavKey(kDelete, m);
    default:
      break;
  }
  if (code >= 57399 && code <= 57409) {
    // Keypad digits and point with Num Lock: the characters, with the keypad's scan codes.
    static constexpr uint8_t kScans[11] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73, 83};
    const uint8_t c = code == 57409 ? '.' : static_cast<uint8_t>('0' + code - 57399);
    // Code 57404 is index 5: character '5' with scan code 76.
    return pc::KeyPair{c, kScans[code - 57399]};
  }
  // Control codes and everything from the private use area up give no key, apart from those
  // already handled above.
  if (code < 32 || (code >= 127 && code < 160) || code >= 57344) return std::nullopt;
  // Zero stands for a key outside ASCII: it has no scan code here and gives nothing with Alt or
  // Ctrl.
  const auto base = static_cast<uint8_t>(code < 128 ? code : 0);
  if (m.alt) return base ? AltKey(base) : std::nullopt;
  if (m.ctrl) {
    if (base >= 'a' && base <= 'z')
      return pc::KeyPair{static_cast<uint8_t>(base - 'a' + 1), ScanOf(base)};
    return std::nullopt;
  }
  char32_t typed = text;
  // The text the terminal sent decides what was typed; without it only Shift with a letter is
  // worked out here, so code 97 with Shift becomes 'A'.
  if (typed == 0) typed = (m.shift && base >= 'a' && base <= 'z') ? base - 'a' + 'A' : code;
  const uint8_t character = PcCharacter(typed);
  if (character == 0) return std::nullopt;
  return pc::KeyPair{character, base ? ScanOf(base) : uint8_t{0}};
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

// Returns the bytes used, or 0 if the front of held_ is incomplete and `final` is false. held_
// must not be empty. Every path under `final` has to return at least 1, or Expire would never end.
size_t KeyDecoder::DecodeOne(bool final, Decoded& out) {
  const std::string& b = held_;
  const auto c = static_cast<uint8_t>(b[0]);
  const size_t size = b.size();
  // Uses up the ESC alone, so the bytes after it are decoded as keys of their own.
  auto escKey = [&] {
    AddLegacy(out, {27, 1});
    return size_t{1};
  };

  if (c == kEsc) {
    // A lone ESC may be the Esc key or the start of a sequence; only Expire settles it as the key.
    if (size == 1) return final ? escKey() : 0;
    const auto n = static_cast<uint8_t>(b[1]);
    if (n == '[') {
      if (size >= 3 && b[2] == '[') {
        // The Linux console's F1..F5: ESC [ [ A..E.
        if (size == 3) return final ? escKey() : 0;
        const char f = b[3];
        // The extra '[' goes into the identity, so F1 here (0x25B41) stays apart from CSI A, the
        // Up key (0x20041).
        if (f >= 'A' && f <= 'E') Add(out, FunctionKey(f - 'A', {}), kLetterKey | ('[' << 8) | f);
        return 4;
      }
      size_t j = 2;
      while (j < size && b[j] >= 0x30 && b[j] <= 0x3F) ++j;
      const size_t parametersEnd = j;
      while (j < size && b[j] >= 0x20 && b[j] <= 0x2F) ++j;
      if (j == size) return final ? escKey() : 0;
      const auto f = static_cast<uint8_t>(b[j]);
      if (f < 0x40 || f > 0x7E) return escKey();  // not a sequence: ESC, then the bytes
      const std::string_view parameters(b.data() + 2, parametersEnd - 2);
      // A first byte of '<', '=', '>' or '?' marks a private sequence, which together with any
      // that has intermediate bytes is an answer and not a key.
      const bool privateForm = !parameters.empty() && parameters[0] >= 0x3C;
      if (privateForm || parametersEnd != j) {
        // Kept from the '[' to the final byte without the ESC, the form DecideTraits compares,
        // such as "[?2026;1$y".
        out.replies.push_back(b.substr(1, j));
        return j + 1;
      }
      const Parameters p = Parse(parameters);
      // ESC [ 1;5:3 A gives Ctrl and a release: the pair is character 0, scan 141.
      const Modifiers m = ModifiersOf(p.Get(1, 0, 1));
      const Event event = EventOf(p.Get(1, 1, 1));
      const uint32_t letterKey = kLetterKey | f;
      switch (f) {
        case 'A':
          Add(out, NavKey(kUp, m), letterKey, event);
          break;
        case 'B':
          Add(out, NavKey(kDown, m), letterKey, event);
          break;
        case 'C':
          Add(out, NavKey(kRight, m), letterKey, event);
          break;
        case 'D':
          Add(out, NavKey(kLeft, m), letterKey, event);
          break;
        case 'H':
          Add(out, NavKey(kHome, m), letterKey, event);
          break;
        case 'F':
          Add(out, NavKey(kEnd, m), letterKey, event);
          break;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
          Add(out, FunctionKey(f - 'P', m), letterKey, event);
          break;
        case 'Z':
          Add(out, Extended(15), letterKey, event);
          break;
        case '~': {
          const unsigned number = p.Get(0, 0, 0);
          std::optional<pc::KeyPair> pair;
          switch (number) {
            case 1:
            case 7:
              pair = NavKey(kHome, m);
              break;
            case 2:
              pair = NavKey(kInsert, m);
              break;
            case 3:
              pair = NavKey(kDelete, m);
              break;
            case 4:
            case 8:
              pair = NavKey(kEnd, m);
              break;
            case 5:
              pair = NavKey(kPageUp, m);
              break;
            case 6:
              pair = NavKey(kPageDown, m);
              break;
            case 11:
            case 12:
            case 13:
            case 14:
            case 15:
              pair = FunctionKey(static_cast<int>(number) - 11, m);
              break;
            case 17:
            case 18:
            case 19:
            case 20:
            case 21:
              // The numbering skips 16 and 22, hence the changing offset: 15 is F5 (index 4), 17
              // is F6 (index 5), 23 is F11 (index 10).
              pair = FunctionKey(static_cast<int>(number) - 12, m);
              break;
            case 23:
            case 24:
              pair = FunctionKey(static_cast<int>(number) - 13, m);
              break;
            default:
              break;
          }
          if (pair) Add(out, *pair, kTildeKey | number, event);
          break;
        }
        case 'u': {
          const unsigned code = p.Get(0, 0, 0);
          const char32_t text = p.Get(2, 0, 0);
          // The key code is the identity, not the pair: 'A' pressed with Shift and released
          // without it is still key 97 both times.
          if (const auto pair = KittyKey(code, m, text)) Add(out, *pair, code, event);
          break;
        }
        default:
          break;  // a key the PC has not (keypad 5, F13 ...)
      }
      return j + 1;
    }
    if (n == 'O') {
      // ESC O introduces the cursor and keypad keys in their application modes; it carries no
      // modifiers and no release.
      if (size == 2) return final ? escKey() : 0;
      const char f = b[2];
      const Modifiers none;
      switch (f) {
        case 'A':
          AddLegacy(out, NavKey(kUp, none));
          break;
        case 'B':
          AddLegacy(out, NavKey(kDown, none));
          break;
        case 'C':
          AddLegacy(out, NavKey(kRight, none));
          break;
        case 'D':
          AddLegacy(out, NavKey(kLeft, none));
          break;
        case 'H':
          AddLegacy(out, NavKey(kHome, none));
          break;
        case 'F':
          AddLegacy(out, NavKey(kEnd, none));
          break;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
          AddLegacy(out, FunctionKey(f - 'P', none));
          break;
        case 'M':
          AddLegacy(out, {13, 28});
          break;
        case 'k':
          AddLegacy(out, {'+', 78});
          break;
        case 'm':
          AddLegacy(out, {'-', 74});
          break;
        default:
          break;
      }
      return 3;
    }
    if (n == 'P' || n == ']' || n == '_' || n == '^' || n == 'X') {
      // A control string, ended by ST (ESC \) or, after OSC, BEL.
      for (size_t j = 2; j < size; ++j) {
        if (n == ']' && b[j] == '\a') {
          out.replies.push_back(b.substr(1, j - 1));
          return j + 1;
        }
        if (b[j] == '\x1b') {
          // This ESC may be the first half of an ST whose backslash has yet to arrive.
          if (j + 1 == size) break;
          if (b[j + 1] == '\\') {
            out.replies.push_back(b.substr(1, j - 1));
            return j + 2;
          }
        }
      }
      // Nothing is used until the terminator comes, so a long answer stays whole in held_ and is
      // scanned again at each Feed.
      if (!final) return 0;
      // Never ended: it was Alt with a capital letter or a bracket.
      if (const auto pair = AltKey(n)) AddLegacy(out, *pair);
      return 2;
    }
    // The second ESC is left in place, as it may begin a sequence of its own.
    if (n == kEsc) return escKey();
    if (n >= 0x20 && n < 0x7F) {
      // ESC before a character is how a terminal sends Alt; both bytes are used even if the PC has
      // no such key.
      if (const auto pair = AltKey(n)) AddLegacy(out, *pair);
      return 2;
    }
    if (n == 0x7F || n == 0x08) {
      AddLegacy(out, Extended(14));
      return 2;
    }
    if (n == 0x0D) {
      AddLegacy(out, Extended(28));
      return 2;
    }
    return escKey();
  }

  if (c >= 0x20 && c < 0x7F) {
    AddLegacy(out, {c, ScanOf(c)});
    return 1;
  }
  if (c < 0x20 || c == 0x7F) {
    if (const auto pair = ControlKey(c)) AddLegacy(out, *pair);
    return 1;
  }
  // UTF-8.
  const size_t length = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // A stray continuation byte or an invalid lead byte is dropped without a key.
  if (length == 0) return 1;
  if (size < length) return final ? 1 : 0;
  // The shift leaves the lead byte's payload bits. For C3 A9 the mask is 0x1F, giving 3, and the
  // next byte makes it 0xE9.
  char32_t code = c & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(b[k]);
    // Only the lead byte is dropped, because the byte that broke the character may itself start a
    // key.
    if ((next & 0xC0) != 0x80) return 1;
    code = (code << 6) | (next & 0x3F);
  }
  // Scan code 0, since the character does not tell which key made it; one the PC's set lacks is
  // used up silently.
  if (const uint8_t character = PcCharacter(code)) AddLegacy(out, {character, 0});
  return length;
}

}  // namespace zentrova::hosts
