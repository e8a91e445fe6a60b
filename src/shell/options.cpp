#include "shell/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "display/modes.h"
#include "pc/files.h"
#include "screens/screens.h"
#include "shell/startup.h"

namespace zentrova {

namespace {

// Keeps the low 16 bits, so large numbers wrap: 40000 becomes -25536 and 65537 becomes 1.
int16_t Low16(long v) {
  return static_cast<int16_t>(static_cast<unsigned long>(v) & 0xFFFFu);
}

// The rest of the argument after its first two characters, as the standard conversion reads it.
int16_t NumberAfter(const std::string& arg, int base) {
  // Without a third character there is no number, so a bare "dl" sets the delay to 0.
  if (arg.size() <= 2) return 0;
  // strtol stops at the first character that is no digit of the base, and gives 0 when there is
  // none at the start.
  return Low16(std::strtol(arg.c_str() + 2, nullptr, base));
}

// The file this program runs from. The kernel's answer is used, not argument 0, which whoever
// starts the program can set to any path.
std::filesystem::path OwnProgramFile() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path{} : path;
}

}  // namespace

std::optional<int> ParseOptions(State& s, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    // Positions past the end read as 0, so short and empty arguments can be tested without a
    // length check.
    auto at = [&](size_t k) { return k < arg.size() ? arg[k] : '\0'; };
    // The first two characters are compared in lower case and the third in upper case, so "VSq"
    // and "vsQ" mean the same. The cast to unsigned char is needed because the cctype functions do
    // not accept negative values.
    const char c1 = static_cast<char>(std::tolower(static_cast<unsigned char>(at(0))));
    const char c2 = static_cast<char>(std::tolower(static_cast<unsigned char>(at(1))));
    const char c3 = static_cast<char>(std::toupper(static_cast<unsigned char>(at(2))));
    const int16_t n = NumberAfter(arg, 10);
    const bool squareDigit = c2 >= '1' && c2 <= '7';
    // Digits 1..7 name squares[0..6]: "x345" sets the width of squares[2] to 45. Any other
    // character leaves the pointer null, and the branches that use it test it first.
    Square* sq = squareDigit ? &s.squares[c2 - '1'] : nullptr;

    if (c1 == 's' && c2 == 'd' && c3 == 'Y') {
      if (!EmptyProgramFile(s, argv[0])) return 1;
    } else if (c1 == '?' || (c1 == '/' && c2 == '?')) {
      ShowOptionHelp(s);
      s.pc.NormalCursor();
      return 0;
    } else if (c1 == 'd' && c2 == 'l') {
      s.scene.stepDelay = n;
    } else if (c1 == 'p' && c2 == 'o') {
      s.scene.colorSlot = n;
    } else if (c1 == 'x' && sq) {
      sq->width = n;
    } else if (c1 == 'y' && sq) {
      sq->height = n;
    } else if (c1 == 'w' && c2 == 'i' && (c3 == '1' || c3 == '0')) {
      s.scene.winter = c3;
    } else if (c1 == 't' && sq && (c3 == '1' || c3 == '2')) {
      sq->kind = c3;
    } else if (c1 == 'c' && sq && (c3 == '1' || c3 == '0')) {
      sq->chess = c3;
    } else if (c1 == 'm' && c2 == 'd' && c3 >= '1' && c3 <= '3') {
      s.scene.moveMode = c3;
    } else if (c1 == 'v' && c2 == 'h') {
      // The mode number is hexadecimal: "vh13" gives 0x13 and the letter 'G'. A number other than
      // 1, 3 or 0x13 gets the letter 'U'.
      const int16_t mode = NumberAfter(arg, 16);
      s.scene.modeLetter = mode == 1 ? 'S' : mode == 3 ? 'D' : mode == 0x13 ? 'G' : 'U';
      s.scene.videoMode = static_cast<int16_t>(VideoModeForLetter(s.scene.modeLetter, mode));
    } else if (c1 == 'v' && c2 == 's' && (c3 == 'S' || c3 == 'D' || c3 == 'Q' || c3 == 'G')) {
      s.scene.modeLetter = c3;
      s.scene.videoMode = static_cast<int16_t>(VideoModeForLetter(c3, s.scene.videoMode));
    } else if (c2 == 'm' && n > 0 && (n == 1 || n % 2 == 0) && (c1 == 'x' || c1 == 'y')) {
      (c1 == 'x' ? s.scene.mirrorsX : s.scene.mirrorsY) = n;
    }
  }
  return std::nullopt;
}

void ShowOptionHelp(State& s) {
  pc::Pc& pc = s.pc;
  const std::string name = kProgramName;
  pc.ClearConsole();
  pc.Print(name + " " + kVersion + " by Ovrin Korvan \x0E\x01\x01\x0E\n\n");
  pc.Print("Command line parameters:\n\n");
  pc.Print(" [?|/?] -- this help\n");
  pc.Print("Cmd line run exmpl: " + name + " wi4 wk5 h312\n\n");
  PromptEnterOrEsc(s);
  pc.NormalCursor();
}

bool EmptyProgramFile(State& s, const char* /*argv0*/) {
  const std::filesystem::path path = OwnProgramFile();
  std::FILE* file = path.empty() ? nullptr : pc::OpenFile(path, "wb");
  if (!file) return false;
  s.pc.Tone(2000);
  s.pc.Sleep(250);
  s.pc.NoTone();
  std::fclose(file);
  return true;
}

}  // namespace zentrova
