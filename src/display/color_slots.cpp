#include "display/color_slots.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "display/palette.h"
#include "keys/keys.h"
#include "keys/number_entry.h"
#include "pc/files.h"
#include "state/data_folder.h"

namespace zentrova {

namespace {

constexpr int kSlotEntries = 130;

using File = pc::UniqueFile;

File Open(const State& s, const char* mode, bool createFolder) {
  return File(pc::OpenFile(DataFile(s, kColorSlotFile, createFolder), mode));
}

// Whole slots in the file; a shorter tail is not a slot.
long SlotCount(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return 0;
  const long length = std::ftell(f);
  return length < 0 ? 0 : length / kColorSlotBytes;
}

long SlotOffset(int slot) {
  return static_cast<long>(int32_t{slot} * kColorSlotBytes);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A scanf-style reader over one line.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  void SkipBlanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
  }
  bool Literal(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // "%Nd": blanks skipped, then at most `width` characters of an optional sign and digits.
  std::optional<int> Number(int width) {
    SkipBlanks();
    size_t used = 0;
    bool negative = false;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) {
      negative = text_[at_] == '-';
      ++at_;
      ++used;
    }
    int value = 0;
    int digits = 0;
    while (used < static_cast<size_t>(width) && at_ < text_.size() && text_[at_] >= '0' &&
           text_[at_] <= '9') {
      value = value * 10 + (text_[at_] - '0');
      ++at_;
      ++used;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    return negative ? -value : value;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

std::string SlotText(const State& s) {
  // A value of three digits (only a damaged slot gives one) would lengthen its line and shift
  // every slot after it: it is written as the low 6 bits, the colour the DAC shows for it.
  auto fitting = [](uint8_t v) { return v <= 99 ? v : v & 0x3F; };
  std::string text;
  for (int k = 0; k < kSlotEntries; ++k) {
    const uint8_t* rgb = s.palette.data() + 3 * k;
    char line[17];
    std::snprintf(line, sizeof line, "%3d.  %2d %2d %2d\r\n", k, fitting(rgb[0]), fitting(rgb[1]),
                  fitting(rgb[2]));
    text += line;
  }
  return text;
}

// The whole file, read through a handle open for reading and writing.
std::string Contents(std::FILE* f) {
  std::string bytes;
  if (std::fseek(f, 0, SEEK_SET) != 0) return bytes;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
  return bytes;
}

// One line of a slot up to its line feed, of which the first bytes are kept (a line of the
// program's is 16 bytes). Lines are taken as they come, so a slot whose line ends lost their
// carriage returns reads as well as one written here. False at the end of the file.
bool ReadLine(std::FILE* f, std::string& line) {
  constexpr size_t kKept = 256;
  line.clear();
  int c = std::getc(f);
  if (c == EOF) return false;
  for (; c != EOF; c = std::getc(f)) {
    if (line.size() < kKept) line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return true;
}

void ReadSlot(State& s, std::FILE* f, int slot) {
  if (std::fseek(f, SlotOffset(slot), SEEK_SET) != 0) return;
  std::string line;
  for (int k = 0; k < kSlotEntries && ReadLine(f, line); ++k) {
    const auto rgb = ScanColorSlotLine(line);
    if (!rgb) continue;  // the entry keeps its colour
    for (int c = 0; c < 3; ++c) s.palette[3 * k + c] = static_cast<uint8_t>((*rgb)[c] & 0xFF);
  }
}

}  // namespace

std::optional<std::array<int, 3>> ScanColorSlotLine(std::string_view line) {
  Scanner scan(line);
  if (!scan.Number(3) || !scan.Literal('.')) return std::nullopt;
  std::array<int, 3> rgb{};
  for (int& c : rgb) {
    const auto v = scan.Number(2);
    if (!v) return std::nullopt;
    c = *v;
  }
  return rgb;
}

void ColorSlotCommand(State& s, Handler saveSceneSlot, Handler restoreSceneSlot) {
  switch (ReadUpperKey(s)) {
    case 'L':
      LoadColorSlot(s, false);
      break;
    case 'S':
      SaveColorSlot(s);
      break;
    case 'D':
      if (s.TextMode()) DefaultColors(s);
      break;
    case 'W':
      if (saveSceneSlot) saveSceneSlot(s);
      break;
    case 'R':
      if (restoreSceneSlot) restoreSceneSlot(s);
      break;
    default:
      break;
  }
}

void SaveColorSlot(State& s) {
  s.scene.colorSlot = static_cast<int16_t>(ReadNumber(s, 10, 3, 999));
  const std::filesystem::path path = DataFile(s, kColorSlotFile, true);
  // Opened for writing as the save always was (a write-protected file stays as it is, a missing
  // one is made empty), but written by replacing the whole file: a kill or a full disk halfway
  // through a slot leaves the file as it was.
  File f = OpenSlotFileForSave(path);
  if (!f) return;
  std::string bytes = Contents(f.get());
  // What cannot be read whole is never written back in part.
  if (std::ferror(f.get()) != 0) return;
  f.reset();
  if (s.scene.colorSlot > static_cast<long>(bytes.size() / kColorSlotBytes)) return;
  // The file always holds the mode-13h layout.
  if (s.TextMode()) TextToGraphicsColors(s);
  const std::string slot = SlotText(s);
  if (s.TextMode()) GraphicsToTextColors(s);
  const size_t at = static_cast<size_t>(SlotOffset(s.scene.colorSlot));
  bytes.replace(at, std::min(slot.size(), bytes.size() - at), slot);
  int error = 0;
  if (!pc::ReplaceFile(path, bytes, &error)) ReportFailedSave(path, error);
}

bool LoadColorSlot(State& s, bool startup) {
  File f = Open(s, "rb", false);
  if (!f) {
    UploadPalette(s);
    return false;
  }
  if (!startup) {
    s.scene.colorSlot = static_cast<int16_t>(ReadNumber(s, 10, 3, 999));
    if (s.scene.colorSlot >= SlotCount(f.get())) {
      UploadPalette(s);
      return false;
    }
  } else if (s.scene.colorSlot < 0) {
    // Only the command line gives a negative slot, and it names none: the default colours.
    UploadPalette(s);
    return false;
  }
  ReadSlot(s, f.get(), s.scene.colorSlot);
  if (s.TextMode()) GraphicsToTextColors(s);
  f.reset();
  UploadPalette(s);
  return true;
}

}  // namespace zentrova
