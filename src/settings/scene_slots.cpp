#include "settings/scene_slots.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "keys/number_entry.h"
#include "pc/files.h"
#include "settings/commands.h"
#include "state/data_folder.h"

namespace zentrova {

namespace {
using File = pc::UniqueFile;
}  // namespace

SceneRecord EncodeSceneRecord(const Scene& sc) {
  const auto x = static_cast<uint16_t>(sc.mirrorsX), y = static_cast<uint16_t>(sc.mirrorsY);
  return {static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>(x >> 8),
          static_cast<uint8_t>(y & 0xFF), static_cast<uint8_t>(y >> 8),
          sc.startupRandomColors,         sc.visibleSquares};
}

void ApplySceneRecord(Scene& sc, const SceneRecord& r) {
  sc.mirrorsX = static_cast<int16_t>(r[0] | r[1] << 8);
  sc.mirrorsY = static_cast<int16_t>(r[2] | r[3] << 8);
  sc.startupRandomColors = r[4];
  sc.visibleSquares = r[5];
}

void SaveSceneSlot(State& s) {
  const long wanted = ReadNumber(s, 10, 5, 65535);
  const std::filesystem::path path = DataFile(s, kSceneSlotFile, true);
  File f = OpenSlotFileForSave(path);
  if (!f) return;
  std::string bytes;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0;) bytes.append(chunk, n);
  const bool read = std::ferror(f.get()) == 0;
  f.reset();
  const long length = static_cast<long>(bytes.size());
  if (!read || length % kSceneRecordBytes != 0) return;
  const size_t at =
      static_cast<size_t>(std::min(wanted, length / kSceneRecordBytes)) * kSceneRecordBytes;
  const SceneRecord record = EncodeSceneRecord(s.scene);
  bytes.replace(at, std::min(record.size(), bytes.size() - at),
                reinterpret_cast<const char*>(record.data()), record.size());
  // The whole file is replaced: a record written halfway would make the length no multiple of
  // six and lock out every later save.
  int error = 0;
  if (!pc::ReplaceFile(path, bytes, &error)) ReportFailedSave(path, error);
}

void RestoreSceneSlot(State& s) {
  // Only read: opening for writing as well would refuse a write-protected file for nothing.
  File f(pc::OpenFile(DataFile(s, kSceneSlotFile, false), "rb"));
  SceneRecord record{};
  // A file shorter than one record gives no values; the scene is still redrawn.
  if (f && std::fread(record.data(), 1, record.size(), f.get()) == record.size()) {
    ApplySceneRecord(s.scene, record);
  }
  f.reset();
  // Values the record holds outside the limits are corrected there, as start-up corrects those
  // of the configuration file.
  MirrorRedraw(s);
}

}  // namespace zentrova
