#pragma once
// The scene slot file "c:\zentrova.sld" (in the data folder): presets of the mirror counts, the
// random-colour switch and the square count, six bytes each, reached through Alt+F W and R.

#include <array>
#include <cstdint>

#include "state/state.h"

namespace zentrova {

inline constexpr const char* kSceneSlotFile = "zentrova.sld";
inline constexpr int kSceneRecordBytes = 6;
using SceneRecord = std::array<uint8_t, kSceneRecordBytes>;

// mirrorsX and mirrorsY little-endian, then startupRandomColors and visibleSquares.
SceneRecord EncodeSceneRecord(const Scene& sc);
void ApplySceneRecord(Scene& sc, const SceneRecord& record);

// Alt+F W: five blind digits name the record; a number past the end appends one.
void SaveSceneSlot(State& s);
// Alt+F R: always the first record, then the mirror redraw.
void RestoreSceneSlot(State& s);

}  // namespace zentrova
