#pragma once
// The colour slot file "c:\zentrova.vga" (in the data folder) and Alt+F.

#include <array>
#include <optional>
#include <string_view>

#include "state/state.h"

namespace zentrova {

inline constexpr int kColorSlotBytes = 2080;  // 130 lines of 16 bytes
inline constexpr int kColorSlotLineBytes = 16;
inline constexpr const char* kColorSlotFile = "zentrova.vga";

// Alt+F. The scene slots (W, R) live a layer above: the dispatcher hands their commands in.
void ColorSlotCommand(State& s, Handler saveSceneSlot = nullptr,
                      Handler restoreSceneSlot = nullptr);
void SaveColorSlot(State& s);
// startup: load slot colorSlot without asking; otherwise ask for the slot number first.
bool LoadColorSlot(State& s, bool startup);

// Scans one slot line as "%3d.  %2d %2d %2d\r\n" does: the red, green and blue read, or nothing
// when the line does not scan.
std::optional<std::array<int, 3>> ScanColorSlotLine(std::string_view line);

}  // namespace zentrova
